#pragma once

#include "capture/DeliveryTargets.h"
#include "editor/window/Editor.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <memory>

namespace vq {

class PirkApp;
namespace shelf {
class FilmShelfController;
}

// The editor's place in the shell: the one open editor window, opened for a shelf item, for a
// capture the shelf did not take, or for any image the shell hands it; a new one replaces the
// old at once. Main thread.
class EditorWiring final : public QObject, public CaptureEditorHost {
    Q_OBJECT
public:
    // shelf: null when the program runs without a shelf.
    EditorWiring(PirkApp& app, shelf::FilmShelfController* shelf);
    ~EditorWiring() override;

    // The one entry every opener calls: closes the open editor at once, opens a new one. record
    // names the shelf item the image belongs to (it closes back onto its card).
    editor::Editor* open(editor::EditorOpenOptions options, const std::optional<QUuid>& record = std::nullopt);
    // The shelf's double click (edit false) and "编辑" row (edit true).
    void openRecord(const QUuid& id, const QImage& image, bool edit);
    editor::Editor* current() const { return m_editor.data(); }

    // CaptureEditorHost.
    bool hasOpenEditor() const override;
    void closeEditor() override;
    void openEditor(const EditorOpenRequest& request) override;

    // A capture hides the open editor; a capture that ends without a delivery shows it again.
    bool editorWindowVisible() const;
    void orderOutForCapture();
    void restoreAfterCapture();
    // After a display change.
    void keepOnScreen();

private:
    PirkApp& m_app;
    shelf::FilmShelfController* m_shelf;
    QPointer<editor::Editor> m_editor;
    bool m_hiddenForCapture = false;
};

} // namespace vq
