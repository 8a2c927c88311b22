/*
 * Turns a finished shape gesture into the next editor state, writing the shape both into the
 * bitmap and into the list of vector shapes.
 */
#include "editor/tools/ShapeTool.h"

#include "editor/tools/ShapeDrawing.h"
#include "foundation/Localized.h"

namespace vq::editor {

std::optional<ToolCommit> ShapeTool::commit(const EditorState& state, const ToolStroke& stroke) const
{
    // The count is tested first because the default accepts() reads both ends of the list without
    // checking that they exist.
    if (stroke.points.size() < 2 || !accepts(stroke.points)) {
        return std::nullopt;
    }
    const ShapeAnnotation drawn{stroke.points, id(), stroke.ink, stroke.strokeScale};
    ToolCommit result;
    result.next = state;
    result.next.source = drawShapeIntoBitmap(state.source, drawn);
    // The undo entry keeps the pixels the shape covered, not a second whole image.
    result.shape = true;
    result.changeAreas = shapeChangeAreas(drawn, state.source.size());
    // The first shape stores the source from before it was drawn; later shapes keep that base and
    // only join the list.
    if (!result.next.shapePresentation) {
        result.next.shapePresentation = ShapePresentation{state.source, {}, {}};
    }
    result.next.shapePresentation->shapes.append(drawn);
    result.doneKey = foundation::textKey("已标注 · ⌘Z 可撤销");
    return result;
}

QList<QRectF> ShapeTool::changeAreas(const ShapeAnnotation& shape, QSizeF imageSize) const
{
    return {shapeReach(shape, imageSize)};
}

bool ShapeTool::accepts(const QList<QPointF>& points) const
{
    return travelled(points);
}

} // namespace vq::editor
