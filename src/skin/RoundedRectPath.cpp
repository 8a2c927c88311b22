/*
 * Builds a closed path from four corners joined by straight sides, each corner made of three cubic
 * curves that can reach further along the sides than the radius. The reach depends on the room the
 * shorter side leaves beyond the radius, so neighbouring corners at most meet.
 */
#include "skin/RoundedRectPath.h"

#include <algorithm>

namespace vq::skin {

namespace {

// The eight lengths of one corner, in units of the radius, interpolated by t in 0...1.
struct CornerLengths {
    double e, a1, a2, a3, b1, b2, c1, c2;
};

// The room, in radii, at which corners get their full length. It equals the slope of e, so with
// less room e comes to half the shorter side.
constexpr double kFullRoom = 0.52866483;

CornerLengths cornerLengths(double t, double r)
{
    auto at = [&](double base, double slope) { return (base + slope * t) * r; };
    return {at(1, 0.52866483),           at(0.86867811, 0.21981484), at(0.73864224, 0.12976462),
            at(0.02586577, -0.02586577), at(0.61731657, 0.01417742), at(0.07612047, -0.00120907),
            at(0.3722886, 0.00053523),   at(0.17761458, -0.00855445)};
}

// One corner at p, entered along the side that runs against u and left along v.
void addCorner(QPainterPath& path, QPointF p, QPointF u, QPointF v, const CornerLengths& k)
{
    // The third curve mirrors the first across the corner's diagonal, and the middle one is its
    // own mirror image.
    auto at = [&](double along, double off) { return p + u * along + v * off; };
    path.cubicTo(at(k.a1, 0), at(k.a2, k.a3), at(k.b1, k.b2));
    path.cubicTo(at(k.c1, k.c2), at(k.c2, k.c1), at(k.b2, k.b1));
    path.cubicTo(at(k.a3, k.a2), at(0, k.a1), at(0, k.e));
}

} // namespace

QPainterPath continuousRoundedRectPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double w = rect.width();
    const double h = rect.height();
    if (w <= 0 || h <= 0) {
        path.addRect(rect);
        return path;
    }
    const double half = std::min(w, h) * 0.5;
    const double r = std::min(half, radius);
    if (r <= 0.5) {
        path.addRect(rect);
        return path;
    }
    const double room = half / r - 1;
    if (room <= 0.001) {
        path.addRoundedRect(rect, r, r);
        return path;
    }
    // For 100 by 40 and radius 16, half is 20, room 0.25, t about 0.47 and k.e 20: the corners
    // meet in the middle of the short sides.
    const CornerLengths k = cornerLengths(std::min(room / kFullRoom, 1.0), r);
    const double x0 = rect.left(), x1 = rect.right(), y0 = rect.top(), y1 = rect.bottom();
    path.moveTo(x0 + k.e, y0);
    path.lineTo(x1 - k.e, y0);
    // Runs clockwise from the top side; each lineTo stops k.e short of the corner, where
    // addCorner's first curve has to begin.
    addCorner(path, {x1, y0}, {-1, 0}, {0, 1}, k);
    path.lineTo(x1, y1 - k.e);
    addCorner(path, {x1, y1}, {0, -1}, {-1, 0}, k);
    path.lineTo(x0 + k.e, y1);
    addCorner(path, {x0, y1}, {1, 0}, {0, -1}, k);
    path.lineTo(x0, y0 + k.e);
    addCorner(path, {x0, y0}, {0, 1}, {1, 0}, k);
    path.closeSubpath();
    return path;
}

} // namespace vq::skin
