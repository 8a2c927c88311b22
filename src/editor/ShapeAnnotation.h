#pragma once

#include "editor/tools/ToolId.h"

#include <QColor>
#include <QList>
#include <QPointF>

namespace vq::editor {

// One committed vector shape of a shape tool (an arrow, a box, a pen stroke), in image pixels
// with the origin at the top-left.
struct ShapeAnnotation {
    QList<QPointF> points;
    editor::ToolId tool = editor::ToolId::arrow;
    QColor color;
    double strokeScale = 1.0;

    bool operator==(const ShapeAnnotation&) const = default;
};

} // namespace vq::editor
