#pragma once

#include "editor/tools/Tool.h"

namespace vq::editor {

// A tool whose gesture is a press and a release point (arrow, box, masks, text selection): the
// drag moves the second point.
class TwoPointTool : public Tool {
public:
    using Tool::Tool;

    PointerRoute route() const override { return PointerRoute::stroke; }
    void press(ToolPointer& pointer, QPointF p) const override;
    bool drag(ToolPointer& pointer, QPointF p) const override;
    QList<QPointF> release(ToolPointer& pointer, QPointF p) const override;

    // Whether the ends are far enough apart to commit (4 pixels, |dx| + |dy|).
    static bool travelled(const QList<QPointF>& points);
    // The rectangle of the ends in canvas coordinates, for an image of pixels over imageRect.
    static QRectF canvasRect(const QList<QPointF>& points, const QRectF& imageRect, QSizeF pixels);
};

} // namespace vq::editor
