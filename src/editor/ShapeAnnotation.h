#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

namespace vq {

// One committed vector shape: an arrow ("箭头"), a box ("方框") or a pen stroke ("画笔"),
// in image pixels with the origin at the top-left.
struct ShapeAnnotation {
    QList<QPointF> points;
    QString tool;
    QColor color;
    double strokeScale = 1.0;

    bool operator==(const ShapeAnnotation&) const = default;
};

} // namespace vq
