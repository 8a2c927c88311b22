/*
 * Measures point lists (lengths, areas, hulls, angles, distances) for recognising pen shapes, and
 * turns a recognised shape back into a polyline. The functions keep no shared state and work only
 * on their arguments. The signed cross product carries both the triangle areas and the convex
 * hull, and the hull's points can in turn feed the triangle search. Degenerate input such as empty
 * lists, coinciding points or tiny extents gets a fixed answer before any division by it. Units
 * differ: vertexAngle returns degrees, while snapAxisAngle takes and returns radians with its
 * tolerance in degrees.
 */
#include "editor/PenShape.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vq::editor {

namespace {

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// Twice the signed area of the triangle o, a, b: positive when the turn from a to b runs from +x
// toward +y, which is clockwise on screen with y down. For (0,0), (4,0), (0,3) it is 12, so
// triangleArea gives 6.
double cross(const QPointF& o, const QPointF& a, const QPointF& b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

double triangleArea(const QPointF& a, const QPointF& b, const QPointF& c)
{
    return std::abs(cross(a, b, c)) / 2;
}

} // namespace

double polylineLength(const QList<QPointF>& points)
{
    double length = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        length += distance(points[i - 1], points[i]);
    }
    return length;
}

double polygonPerimeter(const QList<QPointF>& points)
{
    if (points.size() < 2) {
        return 0;
    }
    // Adds the closing edge, so the list must not repeat its first point to be closed. Two points
    // count there and back.
    return polylineLength(points) + distance(points.last(), points.first());
}

double polygonArea(const QList<QPointF>& points)
{
    if (points.size() < 3) {
        return 0;
    }
    double sum = 0;
    // Shoelace sum; the modulo joins the last point to the first. The square (0,0), (2,0), (2,2),
    // (0,2) sums to 8 and gives 4; in the opposite order it gives -4.
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF& p = points[i];
        const QPointF& q = points[(i + 1) % points.size()];
        sum += p.x() * q.y() - q.x() * p.y();
    }
    return sum / 2;
}

QRectF pointsBoundingBox(const QList<QPointF>& points)
{
    if (points.isEmpty()) {
        return {};
    }
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QList<QPointF> resampleStroke(const QList<QPointF>& points)
{
    constexpr int count = 64;
    // Lists of fewer than two points come back unchanged, so only longer ones are sure to yield 64
    // points.
    if (points.size() < 2) {
        return points;
    }
    const double total = polylineLength(points);
    if (total <= 0.001) {
        return QList<QPointF>(count, points.first());
    }
    // 64 points have 63 gaps: a stroke 126 px long is sampled every 2 px.
    const double step = total / (count - 1);
    QList<QPointF> out{points.first()};
    QPointF previous = points.first();
    double accumulated = 0;
    for (qsizetype i = 1; i < points.size() && out.size() < count - 1; ++i) {
        const QPointF q = points[i];
        const double d = distance(previous, q);
        // accumulated is the path length since the last output point. With step 2, accumulated 1.5
        // and a segment of length 1, the new point lies (2 - 1.5) / 1 = half way along, and the
        // remaining 0.5 carries over to the next segment.
        if (d > 0.0001 && accumulated + d >= step) {
            QPointF inserted = previous + (q - previous) * ((step - accumulated) / d);
            out.append(inserted);
            double remaining = distance(inserted, q);
            // One long segment can hold several samples. Both loops stop at 63 points to leave the
            // last place for the stroke's end.
            while (out.size() < count - 1 && remaining > 0.0001 && remaining >= step) {
                inserted = inserted + (q - inserted) * (step / remaining);
                out.append(inserted);
                remaining = distance(inserted, q);
            }
            accumulated = remaining;
        } else {
            accumulated += d;
        }
        previous = q;
    }
    // Sets the final point to the exact end of the stroke, and also fills places that rounding in
    // the summed distances left open.
    while (out.size() < count) {
        out.append(points.last());
    }
    return out;
}

QList<QPointF> convexHull(QList<QPointF> points)
{
    // The chains below need the points ordered by x, then y. The parameter is taken by value, so
    // the caller's list keeps its order.
    std::sort(points.begin(), points.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    if (points.size() < 3) {
        return points;
    }
    auto chain = [](auto begin, auto end) {
        QList<QPointF> result;
        for (auto it = begin; it != end; ++it) {
            // Popping at zero as well drops duplicates and points along an edge, leaving only
            // corners. Points all on one line therefore end as just the two extremes.
            while (result.size() >= 2 && cross(result[result.size() - 2], result.last(), *it) <= 0) {
                result.removeLast();
            }
            result.append(*it);
        }
        // Each chain ends where the other begins; without this both extreme points would appear
        // twice in the hull.
        result.removeLast();
        return result;
    };
    QList<QPointF> hull = chain(points.cbegin(), points.cend());
    hull += chain(points.crbegin(), points.crend());
    return hull;
}

std::optional<PenTriangle> largestTriangle(const QList<QPointF>& points)
{
    const qsizetype n = points.size();
    if (n < 3) {
        return std::nullopt;
    }
    qsizetype best[3] = {0, 1, 2};
    double bestArea = 0;
    // Up to 28 points every triple is tried, at most 3,276 of them. Above that the cubic cost is
    // avoided by an approximate search.
    if (n <= 28) {
        for (qsizetype i = 0; i < n; ++i) {
            for (qsizetype j = i + 1; j < n; ++j) {
                for (qsizetype k = j + 1; k < n; ++k) {
                    const double area = triangleArea(points[i], points[j], points[k]);
                    if (area > bestArea) {
                        bestArea = area;
                        best[0] = i;
                        best[1] = j;
                        best[2] = k;
                    }
                }
            }
        }
    } else {
        best[0] = 0;
        best[1] = n / 3;
        best[2] = 2 * n / 3;
        bestArea = triangleArea(points[best[0]], points[best[1]], points[best[2]]);
        // Starts from three points spread evenly over the list and moves one corner at a time to
        // whichever point enlarges the triangle. Four passes cost 12 x n areas, 768 for 64 points,
        // but may settle on a triangle that is not the very largest.
        for (int pass = 0; pass < 4; ++pass) {
            for (int moving = 0; moving < 3; ++moving) {
                for (qsizetype candidate = 0; candidate < n; ++candidate) {
                    qsizetype trial[3] = {best[0], best[1], best[2]};
                    trial[moving] = candidate;
                    const double area = triangleArea(points[trial[0]], points[trial[1]], points[trial[2]]);
                    // A candidate equal to another corner gives area 0 and so can never win the
                    // strict comparison.
                    if (area > bestArea) {
                        bestArea = area;
                        best[moving] = candidate;
                    }
                }
            }
        }
    }
    // Up to one square pixel counts as no triangle, which also covers points on one line.
    if (bestArea <= 1) {
        return std::nullopt;
    }
    return PenTriangle{points[best[0]], points[best[1]], points[best[2]]};
}

PenTriangle levelTriangleSide(const PenTriangle& triangle)
{
    PenTriangle result = triangle;
    // The pointers lead into result, so moving a corner here changes the returned triangle and not
    // the argument.
    QPointF* corners[3] = {&result.a, &result.b, &result.c};
    for (int side = 0; side < 3; ++side) {
        QPointF& first = *corners[side];
        QPointF& second = *corners[(side + 1) % 3];
        const double phi =
            std::abs(std::atan2(second.y() - first.y(), second.x() - first.x())) * 180 / std::numbers::pi;
        // A level side reads as about 0 or about 180 degrees depending on which corner comes
        // first. From (0,0) to (100,8) the angle is about 4.6 degrees, so both corners move to y =
        // 4.
        if (phi <= 6 || std::abs(phi - 180) <= 6) {
            const double y = (first.y() + second.y()) / 2;
            first.setY(y);
            second.setY(y);
            // Only the first nearly level side is adjusted; levelling another would move a corner
            // that has just been placed.
            break;
        }
    }
    return result;
}

double vertexAngle(const QPointF& p, const QPointF& v, const QPointF& q)
{
    const QPointF a = p - v;
    const QPointF b = q - v;
    // The lower bound prevents division by zero: when p or q coincides with v the ratio is 0 and
    // the result 90 degrees. The clamp keeps rounding from pushing acos outside its domain, which
    // would give NaN.
    const double lengths = std::max(std::hypot(a.x(), a.y()) * std::hypot(b.x(), b.y()), 0.0001);
    const double ratio = std::clamp((a.x() * b.x() + a.y() * b.y()) / lengths, -1.0, 1.0);
    return std::acos(ratio) * 180 / std::numbers::pi;
}

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double lengthSquared = ab.x() * ab.x() + ab.y() * ab.y();
    // A segment shorter than 0.01 px is treated as the point a, since the projection would divide
    // by almost nothing.
    if (lengthSquared < 0.0001) {
        return distance(p, a);
    }
    // t is where p projects onto the segment, clamped so that beyond an end the distance is to
    // that end. For a (0,0), b (10,0), p (13,4), t goes from 1.3 to 1 and the distance is 5.
    const double t = std::clamp(((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / lengthSquared, 0.0, 1.0);
    return distance(p, a + ab * t);
}

std::optional<double> median(QList<double> values)
{
    if (values.isEmpty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    if (values.size() % 2 == 1) {
        return values[middle];
    }
    // An even count averages the two middle values: 1, 3, 4, 10 gives 3.5.
    return (values[middle - 1] + values[middle]) / 2;
}

double spanRatio(const QList<double>& values, double extent)
{
    if (values.isEmpty() || extent <= 1) {
        return 0;
    }
    // Values 2, 5, 8 over an extent of 12 give (8 - 2) / 12 = 0.5.
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    return (*highest - *lowest) / extent;
}

double snapAxisAngle(double angle, double toleranceDegrees)
{
    constexpr double pi = std::numbers::pi;
    // An axis looks the same after half a turn, so multiples of pi can go. fmod keeps the sign and
    // stays within one pi of zero, so a single shift below is enough: 170 degrees becomes -10,
    // which a tolerance of 12 snaps to 0.
    double a = std::fmod(angle, pi);
    if (a > pi / 2) {
        a -= pi;
    }
    if (a < -pi / 2) {
        a += pi;
    }
    const double degrees = std::abs(a) * 180 / pi;
    if (degrees <= toleranceDegrees) {
        return 0;
    }
    if (std::abs(degrees - 90) <= toleranceDegrees) {
        // The sign is kept, so the result stays on the side the angle came from; both values
        // describe the same vertical axis.
        return a >= 0 ? pi / 2 : -pi / 2;
    }
    return a;
}

QList<QPointF> penShapeOutline(const PenShape& shape)
{
    constexpr int segments = 96;
    QList<QPointF> outline;
    if (const auto* line = std::get_if<PenLine>(&shape)) {
        outline = {line->start, line->end};
    } else if (const auto* circle = std::get_if<PenCircle>(&shape)) {
        for (int j = 0; j < segments; ++j) {
            const double t = 2 * std::numbers::pi * j / segments;
            outline.append(circle->center + QPointF(circle->radius * std::cos(t), circle->radius * std::sin(t)));
        }
        // Closes the curve with the exact first point: 97 points in all, with no gap from rounding
        // cos and sin at a full turn.
        outline.append(outline.first());
    } else if (const auto* ellipse = std::get_if<PenEllipse>(&shape)) {
        const double c = std::cos(ellipse->angle), s = std::sin(ellipse->angle);
        for (int j = 0; j < segments; ++j) {
            const double t = 2 * std::numbers::pi * j / segments;
            const double x = ellipse->radiusX * std::cos(t), y = ellipse->radiusY * std::sin(t);
            // Rotates the point from the ellipse's own axes into the image before adding the
            // centre. With angle pi/2 the first point (radiusX, 0) lands at (0, radiusX), straight
            // below the centre on screen.
            outline.append(ellipse->center + QPointF(x * c - y * s, x * s + y * c));
        }
        outline.append(outline.first());
    } else if (const auto* rectangle = std::get_if<PenRectangle>(&shape)) {
        const QRectF& r = rectangle->rect;
        outline = {r.topLeft(), QPointF(r.right(), r.top()), r.bottomRight(), QPointF(r.left(), r.bottom()),
                   r.topLeft()};
    } else if (const auto* triangle = std::get_if<PenTriangle>(&shape)) {
        outline = {triangle->a, triangle->b, triangle->c, triangle->a};
    }
    return outline;
}

} // namespace vq::editor
