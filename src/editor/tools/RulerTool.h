#pragma once

#include "editor/tools/Tool.h"

namespace vq::editor {

// A measurement from the press point; with Shift level or upright. The points stay after the
// release (the measurement is shown until the next one).
class RulerTool : public Tool {
public:
    using Tool::Tool;

    PointerRoute route() const override { return PointerRoute::ruler; }
    void press(ToolPointer& pointer, QPointF p) const override;
    bool drag(ToolPointer& pointer, QPointF p) const override;
    QList<QPointF> release(ToolPointer& pointer, QPointF p) const override;

    // A ruler from start towards p; with shift level or upright, whichever is nearer.
    static QPointF end(QPointF start, QPointF p, bool shift);
};

} // namespace vq::editor
