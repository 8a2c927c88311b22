#pragma once

#include "editor/EditorDocument.h"
#include "editor/tools/StrokeScales.h"
#include "editor/tools/ToolId.h"
#include "foundation/MaskColor.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace vq::editor {

// The last manual mask: the image before it, its rectangles and the image after it (a later
// colour change of that mask redraws it from the image before).
struct MaskOperation {
    QImage before;
    QList<QRectF> rects;
    QImage after;
};

// What a finished canvas gesture did.
struct StrokeCommit {
    bool committed = false; // one undo entry was made
    std::optional<EditorOutcome> outcome; // badge and sound to show
    std::optional<MaskOperation> maskOperation; // a mask was committed
};

// The notes a mask rectangle reaches: their bubble, or the outline of their leader, meets the
// rectangle grown by 6 pixels left and right and 4 top and bottom (as the mask is filled).
QList<annotations::NoteAnnotation> notesUnderMask(const QList<annotations::NoteAnnotation>& notes, const QRectF& rect,
                                                  QSizeF imageSize);

// Burns a finished gesture into the document as one undo entry, as its tool commits it: a shape
// (arrow, box, pen stroke) in ink at its tool's scale, or a solid (in maskColor) or mosaic mask
// over the rectangle of its end points, with the notes it covers burned in under it. Ignored
// while busy, with fewer than two points, for tools that commit nothing, and (except the pen)
// for a gesture under 4 pixels (|dx| + |dy|). The result is rendered before anything changes: a
// failed render changes nothing and makes no undo entry. The vector record of the shapes on
// screen (shapePresentation) grows with each shape and mask.
StrokeCommit commitCanvasStroke(EditorDocument& document, const QList<QPointF>& points, editor::ToolId tool,
                                const QColor& ink, const editor::StrokeScales& scales,
                                const foundation::MaskColor& maskColor);

} // namespace vq::editor
