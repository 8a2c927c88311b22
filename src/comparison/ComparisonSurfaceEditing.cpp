// The comparison surface's edits: copy and save of the active pane, its undo and redo, and
// the strokes and masks burned into a pane.
#include "comparison/ComparisonSurface.h"
#include "editor/tools/ToolRegistry.h"
#include "editor/window/AnnotationSession.h"

#include "annotations/NoteInteraction.h"
#include "comparison/ComparisonLog.h"
#include "comparison/ComparisonPane.h"
#include "editor/EditorDocument.h"
#include "foundation/Pasteboard.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/notes/EditorNotes.h"
#include "editor/output/EditorOutput.h"
#include "editor/tools/MaskRestyle.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Weakly.h"

namespace vq::comparison {

void ComparisonSurface::copyActiveImage()
{
    if (m_tornDown || active().waiting() || !finishPendingEdits()) {
        return;
    }
    try {
        foundation::copyImageToPasteboard(active().displayed());
    } catch (const foundation::PirkError& error) {
        qCWarning(lcComparison) << "the pane was not copied:" << error.message();
        showBadge(foundation::localized(QStringLiteral("复制失败，请重试")), true, 5);
        return;
    }
    qCInfo(lcComparison) << "comparison copied pane" << m_activeIndex;
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    showBadge(foundation::localized(QStringLiteral("已复制图片 {0}"), {m_activeIndex + 1}), false, 5);
}

void ComparisonSurface::saveActiveImage()
{
    if (m_tornDown || active().waiting()) {
        return;
    }
    // The editor's save: the owner's way when it has one, else a new "Shot_<uuid>.png" written
    // atomically into the screenshot folder; it settles an open note first.
    editor::EditorOutput* output = active().output();
    const int index = m_activeIndex;
    if (m_imageSaver) {
        output->setSaveHandler(foundation::weaklyOr(*this, QUrl(), [index](ComparisonSurface& surface) {
            return surface.m_imageSaver ? surface.m_imageSaver(index) : QUrl();
        }));
    } else {
        output->setSaveHandler(nullptr);
    }
    output->save();
}

void ComparisonSurface::setImageSaver(std::function<QUrl(int)> saver)
{
    m_imageSaver = std::move(saver);
}

void ComparisonSurface::undo()
{
    if (m_tornDown) {
        return;
    }
    // The step may take the selected note away: no border or pill may stay behind, nor come
    // back with a redo.
    active().notes()->interaction().cancelDraft();
    active().notes()->interaction().deselect();
    applyOutcome(active().document().undo());
}

void ComparisonSurface::redo()
{
    if (m_tornDown) {
        return;
    }
    active().notes()->interaction().cancelDraft();
    active().notes()->interaction().deselect();
    applyOutcome(active().document().redo());
}

void ComparisonSurface::undoAll()
{
    if (m_tornDown || active().document().history().isEmpty()) {
        return;
    }
    ComparisonPane& p = active();
    p.notes()->interaction().cancelDraft();
    p.notes()->interaction().deselect();
    p.canvas()->resetPenSnap();
    if (!p.canvas()->points().isEmpty()) {
        p.canvas()->setPoints({});
    }
    applyOutcome(p.document().revertAll());
}

void ComparisonSurface::commitStroke(const QList<QPointF>& points, editor::ToolId tool, const QColor& ink,
                                     int paneIndex)
{
    if (m_tornDown || paneIndex < 0 || paneIndex >= paneCount()) {
        return;
    }
    if (pane(paneIndex).waiting()) {
        // Drawn over a picture still being decoded, a shape would be burned into the stand-in.
        qCInfo(lcComparison) << "a stroke before pane" << paneIndex << "was decoded is dropped";
        return;
    }
    activatePane(paneIndex);
    ComparisonPane& p = pane(paneIndex);
    // Rendered before anything changes: a failed render leaves the pane's state and picture as
    // they were, with no undo entry.
    const editor::StrokeCommit result =
        editor::commitCanvasStroke(p.document(), points, tool, ink, m_session->strokeScales(), m_maskColor);
    if (result.committed) {
        m_maskPanelUndoPushed = false;
        p.setLastMaskOperation(result.maskOperation);
        qCInfo(lcComparison).noquote() << "comparison committed" << editor::toolDescriptor(tool).logName << "in pane"
                                       << paneIndex;
    }
    std::optional<editor::EditorOutcome> outcome = result.outcome;
    if (result.committed && outcome && !outcome->failure && tool == editor::ToolId::mosaicMask) {
        // In a pane a mosaic is an annotation like the shapes: only the solid cover says it redacted.
        outcome->badge = foundation::localized(QStringLiteral("已标注 · ⌘Z 可撤销"));
    }
    applyOutcome(outcome);
}

void ComparisonSurface::setMaskStyle(bool mosaic)
{
    if (m_tornDown) {
        return;
    }
    editor::storeRedactionStyle(mosaic ? editor::MaskStyle::mosaic : editor::MaskStyle::black);
    m_maskPanelUndoPushed = false;
    if (mosaic && colorPanelTarget() == editor::ColorPanelTarget::mask) {
        endColorPanel();
    }
    ComparisonPane& p = active();
    if (!p.restyleMasks(mosaic ? editor::MaskStyle::mosaic : editor::MaskStyle::black, m_maskColor, true)) {
        showBadge(foundation::localized(QStringLiteral("样式切换失败，可撤销后重试")), true, 5);
        return;
    }
    refreshToolbar();
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    const QString look = mosaic ? foundation::localized(QStringLiteral("像素马赛克"))
        : m_maskColor == foundation::MaskColor{}
        ? foundation::localized(QStringLiteral("黑色遮盖"))
        : foundation::localized(QStringLiteral("{0}遮盖"), {m_maskColor.menuTitle()});
    showBadge(foundation::localized(QStringLiteral("已切换为")) + look, false, 5);
}

void ComparisonSurface::setMaskColor(const foundation::MaskColor& colour, bool announce, bool fromPanel)
{
    if (m_tornDown) {
        return;
    }
    if (!fromPanel) {
        m_maskPanelUndoPushed = false;
    }
    editor::storeRedactionStyle(editor::MaskStyle::black);
    m_maskColor = colour;
    ComparisonPane& p = active();
    p.canvas()->setMaskColor(colour.color());
    // Every colour picked while the panel stays attached is one undo entry.
    const bool push = !fromPanel || !m_maskPanelUndoPushed;
    bool redrew = false;
    const bool ok = p.restyleMasks(editor::MaskStyle::black, colour, push, &redrew);
    if (redrew && push && fromPanel) {
        m_maskPanelUndoPushed = true;
    }
    if (!ok) {
        showBadge(foundation::localized(QStringLiteral("样式切换失败，可撤销后重试")), true, 5);
        return;
    }
    refreshToolbar();
    if (!fromPanel) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    }
    if (announce) {
        showBadge(foundation::localized(QStringLiteral("遮盖颜色：{0}"), {colour.menuTitle()}), false, 5);
    }
}

} // namespace vq::comparison
