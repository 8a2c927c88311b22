/*
 * Recomputes a snapped shape from its original geometry and two drag points, so repeated calls
 * during one drag add up no rounding. adjustSnappedShape picks the overload for the shape's kind,
 * and the overloads share one scale and one turn calculation about the shape's centre. The anchor
 * is where the drag began and the pointer where it is now.
 */
#include "editor/tools/SnappedShapeAdjustment.h"

#include "foundation/Localized.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vq::editor {

namespace {

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

double direction(QPointF from, QPointF to)
{
    return std::atan2(to.y() - from.y(), to.x() - from.x());
}

// The floors keep the division away from zero when the drag starts near the centre. An anchor 40
// pixels out and a pointer 60 out give 1.5; a pointer 200 out gives 5, held to 4.
double scaleFactor(QPointF centre, QPointF anchor, QPointF pointer)
{
    return std::clamp(std::max(length(pointer - centre), 8.0) / std::max(length(anchor - centre), 12.0), 0.25, 4.0);
}

QPointF rotated(QPointF v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}

PenShape adjusted(const PenLine& line, QPointF, QPointF pointer)
{
    constexpr double tolerance = 5 * std::numbers::pi / 180;
    PenLine out{line.start, pointer};
    const QPointF d = pointer - line.start;
    // On a shorter line a pixel or two swings the angle widely, so it follows the pointer
    // unaligned.
    if (length(d) >= 12) {
        // The absolute value folds up and down together: level is near 0 or pi, upright near pi/2.
        // From (0, 0) to (100, 5) is about 2.9 degrees, so the end becomes (100, 0).
        const double a = std::abs(std::atan2(d.y(), d.x())); // 0...pi
        if (a <= tolerance || a >= std::numbers::pi - tolerance) {
            out.end.setY(line.start.y());
        } else if (std::abs(a - std::numbers::pi / 2) <= tolerance) {
            out.end.setX(line.start.x());
        }
    }
    return out;
}

PenShape adjusted(const PenCircle& circle, QPointF anchor, QPointF pointer)
{
    return PenCircle{circle.center, std::max(circle.radius * scaleFactor(circle.center, anchor, pointer), 6.0)};
}

PenShape adjusted(const PenEllipse& ellipse, QPointF anchor, QPointF pointer)
{
    const double s = scaleFactor(ellipse.center, anchor, pointer);
    const double turn = direction(ellipse.center, pointer) - direction(ellipse.center, anchor);
    // The radii have separate floors, so a thin ellipse shrunk far enough grows rounder.
    return PenEllipse{ellipse.center, std::max(ellipse.radiusX * s, 6.0), std::max(ellipse.radiusY * s, 6.0),
                      snapAxisAngle(ellipse.angle + turn, 8)};
}

PenShape adjusted(const PenRectangle& rectangle, QPointF anchor, QPointF pointer)
{
    const QPointF centre = rectangle.rect.center();
    const double s = scaleFactor(centre, anchor, pointer);
    const double width = std::max(rectangle.rect.width() * s, 12.0);
    // A square takes its height from the finished width, floor included, so its sides stay equal.
    const double height = rectangle.isSquare ? width : std::max(rectangle.rect.height() * s, 12.0);
    return PenRectangle{QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height), rectangle.isSquare};
}

PenShape adjusted(const PenTriangle& triangle, QPointF anchor, QPointF pointer)
{
    // The corners' mean is the fixed point; one scale and one turn for the three corners keep the
    // triangle's angles.
    const QPointF centre = (triangle.a + triangle.b + triangle.c) / 3;
    const double s = scaleFactor(centre, anchor, pointer);
    const double turn = direction(centre, pointer) - direction(centre, anchor);
    const auto move = [&](QPointF v) { return centre + s * rotated(v - centre, turn); };
    return PenTriangle{move(triangle.a), move(triangle.b), move(triangle.c)};
}

} // namespace

PenShape adjustSnappedShape(const PenShape& shape, QPointF anchor, QPointF pointer)
{
    return std::visit([&](const auto& kind) { return adjusted(kind, anchor, pointer); }, shape);
}

QString penShapeName(const PenShape& shape)
{
    // The cases follow the order of the kinds in PenShape, so a change of that order must be made
    // here too.
    switch (shape.index()) {
    case 0:
        return foundation::localized(QStringLiteral("直线"));
    case 1:
        return foundation::localized(QStringLiteral("正圆"));
    case 2:
        return foundation::localized(QStringLiteral("椭圆"));
    case 3:
        return std::get<PenRectangle>(shape).isSquare ? foundation::localized(QStringLiteral("正方形"))
                                                      : foundation::localized(QStringLiteral("矩形"));
    default:
        return foundation::localized(QStringLiteral("三角形"));
    }
}

} // namespace vq::editor
