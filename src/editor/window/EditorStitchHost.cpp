/*
 * Carries out the stitch mode's requests on the editor window. A transient image goes to the
 * canvas alone, while rebase replaces the document's image and also puts it on the clipboard.
 * Toolbar, menu, slider and colour panel requests go on to the editor's own methods. Some methods
 * first check that the window is open or the document exists, and do nothing otherwise.
 */
#include "editor/window/EditorStitchHost.h"

#include "editor/EditorDocument.h"
#include "editor/EditorLog.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/PreviewSurface.h"
#include "foundation/AppFeedback.h"
#include "foundation/PirkError.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"

namespace vq::editor {

Editor::StitchHost::StitchHost(Editor& editor) : m_editor(editor) {}

void Editor::StitchHost::showTransient(const QImage& image)
{
    if (!m_editor.m_closed) {
        m_editor.m_surface->canvas()->setImage(image);
        m_editor.m_surface->viewport()->resetToImage();
    }
}

void Editor::StitchHost::rebase(const QImage& image, bool keepZoom)
{
    if (!m_editor.m_document) {
        return;
    }
    m_editor.m_document->rebase(image);
    if (!keepZoom) {
        m_editor.m_surface->viewport()->fitToWindow();
    }
    // The document already holds the new image here, so a failed copy is logged and the stitch
    // stands.
    try {
        m_editor.m_document->copyToPasteboard(image);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "the stitch did not reach the clipboard:" << error.message();
    }
}

void Editor::StitchHost::copy(const QImage& image)
{
    // Unlike in rebase, an error from copyToPasteboard goes on to the caller, and the log line is
    // then skipped.
    if (m_editor.m_document) {
        m_editor.m_document->copyToPasteboard(image);
        qCInfo(lcEditor) << "editor copied" << image.size();
    }
}

void Editor::StitchHost::showBadge(const QString& text, bool failure)
{
    if (!m_editor.m_closed) {
        m_editor.showOutcome(text, failure);
    }
}

void Editor::StitchHost::refreshToolbar()
{
    m_editor.refreshToolbar();
}

void Editor::StitchHost::setSlider(const QString& identifier, double value, const QString& title)
{
    m_editor.showSliderValue(identifier, value, title);
}

void Editor::StitchHost::setSwatch(const QColor& colour, const QString& title)
{
    // The stitch toolbar alone has this button, so the lookup may find none; the request is then
    // dropped.
    if (skin::HUDButton* button = m_editor.m_surface->pill()->button(QStringLiteral("stitchColor"))) {
        button->setSwatchColor(colour, skin::HUDButton::SwatchField::ink);
        button->setTitle(title);
    }
}

void Editor::StitchHost::presentMenu(skin::PirkMenuRows rows)
{
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::tap);
    m_editor.presentMenu(std::move(rows), true);
}

void Editor::StitchHost::dismissPopup()
{
    if (m_editor.m_popup) {
        m_editor.m_popup->dismiss();
    }
}

void Editor::StitchHost::restoreFocus()
{
    m_editor.restoreFocus();
}

void Editor::StitchHost::openColorPanel(const QColor& colour)
{
    m_editor.openColorPanel(ColorPanelTarget::stitchBackground, colour);
}

void Editor::StitchHost::releaseColorPanel()
{
    // The colour panel serves several targets. It is detached only while it still belongs to the
    // stitch background, so that another target keeps it.
    if (m_editor.colorPanelTarget() == ColorPanelTarget::stitchBackground) {
        m_editor.detachColorPanel();
    }
}

void Editor::StitchHost::setCursor(std::optional<Qt::CursorShape> cursor)
{
    if (!m_editor.m_closed) {
        // The override is set before the refresh, so that the refresh works with the new value.
        m_editor.m_surface->canvas()->setStitchCursorOverride(cursor);
        m_editor.m_surface->canvas()->refreshCursor();
    }
}

void Editor::StitchHost::dismiss()
{
    m_editor.dismiss();
}

} // namespace vq::editor
