/*
 * Builds the commit and the live preview shared by the mask tools, leaving the look itself to
 * masked and fillPreview. A commit burns the covered notes into the image, lays the mask over them
 * and takes those notes out of the list. The image between these two steps is returned as
 * maskBase, from which the mask can be redrawn later.
 */
#include "editor/tools/MaskTool.h"

#include "editor/EditorLog.h"
#include "editor/MaskRendering.h"
#include "editor/tools/CanvasPreview.h"
#include "editor/tools/CanvasStrokeCommit.h"
#include "editor/tools/PreviewPainting.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"

#include <QSet>
#include <QUuid>

namespace vq::editor {

std::optional<ToolCommit> MaskTool::commit(const EditorState& state, const ToolStroke& stroke) const
{
    if (stroke.points.size() < 2 || !travelled(stroke.points)) {
        return std::nullopt;
    }
    const QRectF rect = QRectF(stroke.points.first(), stroke.points.last()).normalized();
    const QList<annotations::NoteAnnotation> covered = notesUnderMask(state.notes, rect, state.source.size());
    ToolCommit result;
    result.next = state;
    // An error here leaves the method, and commitCanvasStroke turns it into an outcome.
    const QImage before = renderNotesIntoImage(state.source, covered);
    result.next.source = masked(before, rect, stroke.maskColor);
    std::optional<ShapePresentation>& presentation = result.next.shapePresentation;
    if (presentation && !covered.isEmpty()) {
        try {
            // The shapes' base needs the same notes burned in, because they are about to leave the
            // list and would otherwise be missing from it. If that fails, only the vector record
            // is given up and the mask still commits.
            presentation->base = renderNotesIntoImage(presentation->base, covered);
        } catch (const foundation::PirkError& error) {
            qCWarning(lcEditor) << "the shapes' base lost its notes; dropping the vector record:" << error.message();
            presentation.reset();
        }
    }
    // Tested again, since the record may just have been dropped.
    if (presentation) {
        presentation->rects.append(rect);
    }
    // The covered notes now live in the pixels, under the mask.
    QSet<QUuid> burned;
    for (const annotations::NoteAnnotation& note : covered) {
        burned.insert(note.id);
    }
    result.next.notes.removeIf([&](const annotations::NoteAnnotation& note) { return burned.contains(note.id); });
    result.maskBase = before;
    result.maskRects = {rect};
    result.doneKey = foundation::textKey("已打码 · 可撤销");
    return result;
}

void MaskTool::drawPreview(QPainter& painter, const CanvasPreview& preview, const QImage& image,
                           const QRectF& imageRect) const
{
    const QRectF r = canvasRect(preview.points, imageRect, image.size());
    fillPreview(painter, preview, image, imageRect, r);
    // Drawn last, so that the fill does not cover it.
    drawMaskOutline(painter, r);
}

} // namespace vq::editor
