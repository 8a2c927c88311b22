/*
 * Carries out the watermark mode's requests on the editor window, passing them to the surface, the
 * canvas, the document or a dialog. The central path is commit, which takes a copy of the
 * document's state, puts the mark in it and hands it back to the document. Badge and layout
 * requests are dropped once the window has closed.
 */
#include "editor/window/EditorWatermarkHost.h"

#include "editor/EditorDocument.h"
#include "editor/EditorLog.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/watermark/WatermarkTextPrompt.h"
#include "editor/window/PreviewSurface.h"
#include "foundation/Localized.h"
#include "skin/OpenFileDialog.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"

namespace vq::editor {

Editor::WatermarkHost::WatermarkHost(Editor& editor) : m_editor(editor) {}

QSizeF Editor::WatermarkHost::sourceSize() const
{
    // Without a document the result is an invalid size, -1 by -1, rather than a zero one.
    return m_editor.m_document ? QSizeF(m_editor.m_document->state().source.size()) : QSizeF();
}

void Editor::WatermarkHost::refreshToolbar()
{
    m_editor.refreshToolbar();
}

void Editor::WatermarkHost::showBadge(const QString& text, bool failure)
{
    if (!m_editor.m_closed) {
        m_editor.showOutcome(text, failure);
    }
}

void Editor::WatermarkHost::hideBadge()
{
    if (!m_editor.m_closed) {
        m_editor.m_surface->hideBadge();
        m_editor.m_surface->hideTooltip();
    }
}

void Editor::WatermarkHost::layoutSurface()
{
    if (!m_editor.m_closed) {
        m_editor.m_surface->layoutNow();
    }
}

void Editor::WatermarkHost::focusCanvas()
{
    m_editor.restoreFocus();
}

void Editor::WatermarkHost::detachColorPanel()
{
    // Detached only while the watermark is the panel's target, so that a panel opened for
    // something else stays attached.
    if (m_editor.colorPanelTarget() == ColorPanelTarget::watermark) {
        m_editor.detachColorPanel();
    }
}

void Editor::WatermarkHost::dismissPopup()
{
    if (m_editor.m_popup) {
        m_editor.m_popup->dismiss();
    }
}

void Editor::WatermarkHost::updateHoverTracking()
{
    m_editor.m_surface->canvas()->updateHoverTracking();
}

bool Editor::WatermarkHost::commit(const std::optional<annotations::WatermarkMark>& mark, bool* copied)
{
    // This path returns before *copied is written, so the caller has to give it a value
    // beforehand.
    if (!m_editor.m_document) {
        return false;
    }
    EditorState changed = m_editor.m_document->state();
    // An empty mark takes the watermark out of the state. The change is made on a copy, so the
    // document's state is untouched until commit.
    changed.watermark = mark;
    bool committed = false;
    const auto outcome = m_editor.m_document->commit(changed, &committed);
    if (committed) {
        // Done only for a commit that went through; a failed one leaves the masking's last
        // operation in place.
        m_editor.m_masking.forgetLastOperation();
    } else {
        qCWarning(lcEditor) << "the watermark did not render:" << (outcome ? outcome->badge : QString());
    }
    *copied = committed && !outcome;
    // A commit can go through and still carry an outcome: the result is then true while *copied is
    // false.
    return committed;
}

void Editor::WatermarkHost::presentMenu(skin::PirkMenuRows rows)
{
    m_editor.presentMenu(std::move(rows), true);
}

std::optional<QString> Editor::WatermarkHost::chooseLogoFile()
{
    return skin::chooseExistingFile(m_editor.m_window.data(), foundation::localized(QStringLiteral("选择水印 Logo")),
                                    QString(), QStringLiteral("PNG, JPEG, TIFF (*.png *.jpg *.jpeg *.tif *.tiff)"));
}

std::optional<std::pair<QString, double>> Editor::WatermarkHost::promptText(const QString& text, double scale)
{
    return editor::showWatermarkTextPrompt(text, scale);
}

void Editor::WatermarkHost::setSlider(const QString& identifier, double value, const QString& title)
{
    m_editor.showSliderValue(identifier, value, title);
}

void Editor::WatermarkHost::openColorPanel(const QColor& colour)
{
    m_editor.openColorPanel(ColorPanelTarget::watermark, colour);
}

} // namespace vq::editor
