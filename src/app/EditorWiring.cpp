#include "app/EditorWiring.h"

#include "app/AppLog.h"
#include "app/PirkApp.h"
#include "foundation/Localized.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "shelf/controller/FilmShelfController.h"
#include "skin/FloatingWindow.h"

namespace vq {

namespace {
constexpr double kRetractReveal = 2.5;
}

editor::Editor* PirkApp::openEditor(const editor::EditorOpenOptions& options, const std::optional<QUuid>& record)
{
    return m_editors ? m_editors->open(options, record) : nullptr;
}

EditorWiring::EditorWiring(PirkApp& app, shelf::FilmShelfController* shelf) : m_app(app), m_shelf(shelf)
{
    connect(&platform::service<platform::Screens>(), &platform::Screens::screensChanged, this, &EditorWiring::keepOnScreen);
    if (!m_shelf) {
        return;
    }
    const QPointer<EditorWiring> self(this);
    m_shelf->onRecall = [self](const QUuid& id, const QImage& image) {
        if (self) {
            self->openRecord(id, image, false);
        }
    };
    m_shelf->onEdit = [self](const QUuid& id, const QImage& image) {
        if (self) {
            self->openRecord(id, image, true);
        }
    };
}

EditorWiring::~EditorWiring()
{
    closeEditor();
}

editor::Editor* EditorWiring::open(editor::EditorOpenOptions options, const std::optional<QUuid>& record)
{
    closeEditor();
    auto* opened = new editor::Editor(std::move(options), this);
    m_editor = opened;
    const QPointer<EditorWiring> self(this);
    const QPointer<editor::Editor> guarded(opened);
    if (record && m_shelf) {
        const QPointer<shelf::FilmShelfController> shelf(m_shelf);
        const QUuid id = *record;
        opened->onRetract = [shelf, id]() -> std::optional<QRectF> {
            if (!shelf) {
                return std::nullopt;
            }
            shelf->reveal(kRetractReveal);
            return shelf->cardScreenFrame(id);
        };
    }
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

void EditorWiring::openRecord(const QUuid& id, const QImage& image, bool edit)
{
    if (m_app.isBusy()) {
        qCInfo(lcApp) << "a capture runs; the item is not opened";
        return;
    }
    if (m_editor && m_editor->busy()) {
        return;
    }
    editor::EditorOpenOptions options;
    options.image = image;
    options.motionSource = m_shelf ? m_shelf->lastRecallAnchor : std::nullopt;
    if (edit) {
        options.hint = localized(QStringLiteral("在图上拖动即可标注"));
        options.hintTone = 1;
    } else {
        options.hint = localized(QStringLiteral("双击预览 · ⌘C 复制 · Esc 关闭"));
        options.hintTone = 0;
    }
    editor::Editor* opened = open(std::move(options), id);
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
