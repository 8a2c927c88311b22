/*
 * Turns a finished canvas gesture into one document commit. The tool works out the next state, the
 * document commits it, and the outcome and any mask record go back in a StrokeCommit. The tool
 * computes everything before the document is touched, so a PirkError there becomes an outcome with
 * committed still false. notesUnderMask is the separate test a mask uses to find the notes it must
 * burn in.
 */
#include "editor/tools/CanvasStrokeCommit.h"

#include "editor/EditorLog.h"
#include "editor/tools/ToolRegistry.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"

namespace vq::editor {

QList<annotations::NoteAnnotation> notesUnderMask(const QList<annotations::NoteAnnotation>& notes, const QRectF& rect,
                                                  QSizeF imageSize)
{
    // Normalised first, since a rectangle of negative size would shrink when adjusted. The
    // rectangle (10, 10) to (30, 20) is tested as (4, 6) to (36, 24).
    const QRectF grown = rect.normalized().adjusted(-6, -4, 6, 4);
    QList<annotations::NoteAnnotation> under;
    for (const annotations::NoteAnnotation& note : notes) {
        if (note.bodyRect(imageSize).intersects(grown)) {
            // The leader is tested by its bounding box, so a slanting one may count without its
            // line touching the mask.
            under.append(note);
        } else if (const auto leader = note.leaderPath(imageSize); leader && leader->boundingRect().intersects(grown)) {
            under.append(note);
        }
    }
    return under;
}

StrokeCommit commitCanvasStroke(EditorDocument& document, const QList<QPointF>& points, editor::ToolId toolId,
                                const QColor& ink, const editor::StrokeScales& scales,
                                const foundation::MaskColor& maskColor)
{
    if (document.busy() || points.size() < 2) {
        return {};
    }
    const editor::Tool& tool = editor::toolRegistry().tool(toolId);
    std::optional<editor::ToolCommit> next;
    try {
        next = tool.commit(document.state(), {points, ink, scales.forTool(toolId), maskColor});
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "the stroke could not be drawn:" << error.message();
        return {false, EditorOutcome{error.message(), true, std::nullopt}, std::nullopt};
    }
    if (!next) {
        return {};
    }

    StrokeCommit result;
    const auto failure = document.commit(next->next, &result.committed, next->shape, next->changeAreas);
    // A failure does not mean that nothing was committed. With committed set, the failure is shown
    // but the mask record below is still filled in.
    if (failure) {
        result.outcome = failure;
        if (!result.committed) {
            return result;
        }
    } else {
        result.outcome = EditorOutcome{foundation::localized(next->doneKey), false, foundation::FeedbackEvent::commit};
    }
    if (next->maskBase) {
        // The source is read after the commit, since redrawMasks later compares this image with
        // the document's to see whether the mask is still the latest change.
        result.maskOperation = MaskOperation{*next->maskBase, next->maskRects, document.state().source};
    }
    return result;
}

} // namespace vq::editor
