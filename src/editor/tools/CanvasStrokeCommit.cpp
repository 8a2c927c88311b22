#include "editor/tools/CanvasStrokeCommit.h"

#include "editor/EditorLog.h"
#include "editor/MaskRendering.h"
#include "editor/tools/ShapeDrawing.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"

#include <QSet>
#include <QUuid>

#include <cmath>

namespace vq {

namespace {

const QString kSolidMask = QStringLiteral("遮盖");
const QString kMosaicMask = QStringLiteral("马赛克");

} // namespace

double StrokeScales::forTool(const QString& canvasTool) const
{
    if (canvasTool == kArrowTool) {
        return arrow;
    }
    if (canvasTool == kBoxTool) {
        return rect;
    }
    if (canvasTool == kPenTool) {
        return pen;
    }
    return 1.0;
}

QList<NoteAnnotation> notesUnderMask(const QList<NoteAnnotation>& notes, const QRectF& rect, QSizeF imageSize)
{
    const QRectF grown = rect.normalized().adjusted(-6, -4, 6, 4);
    QList<NoteAnnotation> under;
    for (const NoteAnnotation& note : notes) {
        if (note.bodyRect(imageSize).intersects(grown)) {
            under.append(note);
        } else if (const auto leader = note.leaderPath(imageSize); leader && leader->boundingRect().intersects(grown)) {
            under.append(note);
        }
    }
    return under;
}

StrokeCommit commitCanvasStroke(EditorDocument& document, const QList<QPointF>& points, const QString& tool,
                                const QColor& ink, const StrokeScales& scales, const MaskColor& maskColor)
{
    if (document.busy() || points.size() < 2) {
        return {};
    }
    const bool mask = tool == kSolidMask || tool == kMosaicMask;
    const bool shape = tool == kArrowTool || tool == kBoxTool || tool == kPenTool;
    if (!mask && !shape) {
        return {};
    }
    const QPointF first = points.first();
    const QPointF last = points.last();
    if (tool != kPenTool && std::abs(last.x() - first.x()) + std::abs(last.y() - first.y()) < 4) {
        return {};
    }
    const QRectF rect = QRectF(first, last).normalized();
    const EditorState& state = document.state();
    const QSizeF imageSize = state.source.size();
    EditorState changed = state;
    QList<NoteAnnotation> covered;
    QImage beforeMask;
    QList<QRect> shapeAreas;
    try {
        if (mask) {
            covered = notesUnderMask(state.notes, rect, imageSize);
            beforeMask = renderNotesIntoImage(state.source, covered);
            if (tool == kSolidMask) {
                changed.source = drawSolidMasks(beforeMask, {rect}, maskColor);
            } else {
                QImage bitmap = bitmapHolding(beforeMask);
                drawMosaicMasks(bitmap, {rect}, beforeMask);
                changed.source = std::move(bitmap);
            }
        } else {
            const ShapeAnnotation drawn{points, tool, ink, scales.forTool(tool)};
            changed.source = drawShapeIntoBitmap(state.source, drawn);
            shapeAreas = shapeChangeAreas(drawn, state.source.size());
        }
    } catch (const PirkError& error) {
        qCWarning(lcEditor) << "the stroke could not be drawn:" << error.message();
        return {false, EditorOutcome{error.message(), true, std::nullopt}, std::nullopt};
    }

    if (shape) {
        if (!changed.shapePresentation) {
            changed.shapePresentation = ShapePresentation{state.source, {}, {}};
        }
        changed.shapePresentation->shapes.append({points, tool, ink, scales.forTool(tool)});
    } else if (changed.shapePresentation) {
        if (!covered.isEmpty()) {
            try {
                changed.shapePresentation->base = renderNotesIntoImage(changed.shapePresentation->base, covered);
            } catch (const PirkError& error) {
                qCWarning(lcEditor) << "the shapes' base lost its notes; dropping the vector record:" << error.message();
                changed.shapePresentation.reset();
            }
        }
        if (changed.shapePresentation) {
            changed.shapePresentation->rects.append(rect);
        }
    }
    // The covered notes now live in the pixels, under the mask.
    QSet<QUuid> burned;
    for (const NoteAnnotation& note : covered) {
        burned.insert(note.id);
    }
    changed.notes.removeIf([&](const NoteAnnotation& note) { return burned.contains(note.id); });

    StrokeCommit result;
    // A shape's undo entry keeps the pixels it covered, not a second whole image.
    const auto failure = document.commit(changed, &result.committed, shape, shapeAreas);
    if (failure) {
        result.outcome = failure;
        if (!result.committed) {
            return result;
        }
    } else {
        result.outcome = EditorOutcome{mask ? localized(QStringLiteral("已打码 · 可撤销"))
                                            : localized(QStringLiteral("已标注 · ⌘Z 可撤销")),
                                       false, FeedbackEvent::commit};
    }
    if (mask) {
        result.maskOperation = MaskOperation{beforeMask, {rect}, document.state().source};
    }
    return result;
}

} // namespace vq
