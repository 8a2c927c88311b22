#pragma once

#include <QString>

namespace vq::editor {

// What the key router asks of the window whose keys it takes.
class EditorKeyRouterHost {
public:
    virtual ~EditorKeyRouterHost() = default;
    // The window closed: no key is taken any more.
    virtual bool keysClosed() const = 0;
    // Smart redaction's recognition runs: a note being typed takes no key.
    virtual bool keysBusy() const = 0;
    // The image is still being decoded: keys that need it wait for it.
    virtual bool keysWaitForImage() const = 0;
    virtual void keyBadge(const QString& text) = 0;
    // Annotate mode ends keeping its edits; the toolbar shows it.
    virtual void endAnnotating() = 0;
    // What the toolbar button of that identifier does.
    virtual void keyToolbarAction(const QString& identifier) = 0;
    virtual void keyCopy() = 0;
    virtual void keyUndo() = 0;
    virtual void keyRedo() = 0;
    virtual void keySave() = 0;
    virtual void keySaveAs() = 0;
    virtual void keyClose() = 0;
};

} // namespace vq::editor
