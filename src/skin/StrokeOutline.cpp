/*
 * Hands the path to Qt's stroker, which returns the border of the stroke as a path, half the width
 * on each side.
 */
#include "skin/StrokeOutline.h"

#include <QPainterPathStroker>

namespace vq::skin {

QPainterPath strokeOutline(const QPainterPath& path, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(4);
    return stroker.createStroke(path);
}

} // namespace vq::skin
