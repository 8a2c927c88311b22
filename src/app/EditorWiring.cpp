#include "app/EditorWiring.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/PirkApp.h"
#include "app/ShellPeers.h"
#include "app/ShellPorts.h"
#include "foundation/Localized.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"

namespace vq {

editor::Editor* PirkApp::openEditor(const editor::EditorOpenOptions& options, std::function<std::optional<QRectF>()> closeInto)
{
    return m_editors->open(options, std::move(closeInto));
}

EditorWiring::EditorWiring(PirkApp& app) : m_app(app)
{
    connect(&platform::service<platform::Screens>(), &platform::Screens::screensChanged, this, &EditorWiring::keepOnScreen);
}

EditorWiring::~EditorWiring()
{
    closeEditor();
}

editor::Editor* EditorWiring::open(editor::EditorOpenOptions options, Retract retract)
{
    closeEditor();
    auto* opened = new editor::Editor(std::move(options), this);
    m_editor = opened;
    const QPointer<EditorWiring> self(this);
    const QPointer<editor::Editor> guarded(opened);
    opened->onRetract = std::move(retract);
    opened->onClosed = [self, guarded] {
        if (!self || !guarded) {
            return;
        }
        if (self->m_editor == guarded) {
            self->m_editor.clear();
            self->m_hiddenForCapture = false;
        }
        guarded->deleteLater();
        self->m_app.editorDidClose();
    };
    return opened;
}

void EditorWiring::openRecord(const QUuid& id, const QImage& image, bool edit, std::optional<QRectF> card, Retract retract)
{
    if (m_app.captures().isBusy()) {
        qCInfo(lcApp) << "a capture runs; the item is not opened";
        return;
    }
    if (m_editor && m_editor->busy()) {
        return;
    }
    qCInfo(lcApp) << "opening a shelf item in the editor:" << id;
    editor::EditorOpenOptions options;
    options.image = image;
    options.motionSource = card;
    if (edit) {
        options.hint = localized(QStringLiteral("在图上拖动即可标注"));
        options.hintTone = 1;
    } else {
        options.hint = localized(QStringLiteral("双击预览 · ⌘C 复制 · Esc 关闭"));
        options.hintTone = 0;
    }
    editor::Editor* opened = open(std::move(options), std::move(retract));
    // Every committed change goes back to the item on the shelf.
    opened->onImageChanged = [self = QPointer<PirkApp>(&m_app), id](const QImage& changed) {
        if (self) {
            if (ShelfPort* shelf = self->peers().shelf()) {
                shelf->replaceImage(id, changed);
            }
        }
    };
    if (edit) {
        opened->performToolbarAction(QStringLiteral("annot"));
    }
}

bool EditorWiring::hasOpenEditor() const
{
    return !m_editor.isNull();
}

void EditorWiring::closeEditor()
{
    if (m_editor) {
        const QPointer<editor::Editor> old = m_editor;
        m_editor.clear();
        old->prepareToClose();
        if (old) {
            old->deleteLater();
        }
    }
    m_hiddenForCapture = false;
}

void EditorWiring::openEditor(const EditorOpenRequest& request)
{
    editor::EditorOpenOptions options;
    options.image = request.image;
    options.hint = request.statusText;
    options.anchor = request.anchor;
    options.copyOnOpen = request.copiesToPasteboard;
    options.hintTone = request.badgeTone;
    open(std::move(options));
}

bool EditorWiring::editorWindowVisible() const
{
    return m_editor && m_editor->window() && m_editor->window()->isVisible();
}

void EditorWiring::orderOutForCapture()
{
    if (editorWindowVisible()) {
        m_editor->window()->hide();
        m_hiddenForCapture = true;
    }
}

void EditorWiring::restoreAfterCapture()
{
    if (m_hiddenForCapture && m_editor && m_editor->window() && !m_editor->closing()) {
        m_editor->window()->show();
    }
    m_hiddenForCapture = false;
}

void EditorWiring::keepOnScreen()
{
    if (m_editor) {
        m_editor->keepWindowOnScreen();
    }
}

} // namespace vq
