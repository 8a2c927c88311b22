/*
 * Turns a freehand stroke into a line, triangle, rectangle, square, circle or ellipse, or into
 * nothing when no shape fits well enough. The stroke is thinned and resampled, then tried as a
 * straight line; otherwise it must close into a nearly convex loop before closed shapes are
 * considered. The ellipse and rectangle fits are computed ahead of the triangle test because a
 * triangle must beat both of their errors. Errors are kept as fractions of the shape's size, which
 * is what makes them comparable. Nothing here keeps state between calls.
 */
#include "editor/PenShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vq::editor {

namespace {

constexpr double kPi = std::numbers::pi;

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

double rootMeanSquare(const QList<double>& values)
{
    double sum = 0;
    for (double v : values) {
        sum += v * v;
    }
    return values.isEmpty() ? 0 : std::sqrt(sum / double(values.size()));
}

std::optional<PenShape> straightLine(const QList<QPointF>& r, double strokeLength)
{
    // The points must not be empty: first(), last() and the max_element result below are read
    // without a check.
    const QPointF chord = r.last() - r.first();
    const double chordLength = std::hypot(chord.x(), chord.y());
    // A stroke may be at most 18 % longer than its chord, so a chord of 100 allows a stroke of
    // 118.
    if (chordLength < 20 || strokeLength > 1.18 * chordLength) {
        return std::nullopt;
    }
    const double v = std::max(chord.x() * chord.x() + chord.y() * chord.y(), 1.0);
    QList<double> distances;
    for (const QPointF& p : r) {
        const QPointF d = p - r.first();
        // The position along the chord, 0 at the start and 1 at the end. Overshooting either end
        // by more than 12 % means the pen doubled back.
        const double t = (chord.x() * d.x() + chord.y() * d.y()) / v;
        if (t < -0.12 || t > 1.12) {
            return std::nullopt;
        }
        // The cross product divided by the chord length is the perpendicular distance from the
        // chord.
        distances.append(std::abs(d.x() * chord.y() - d.y() * chord.x()) / std::sqrt(v));
    }
    const double largest = *std::max_element(distances.begin(), distances.end());
    // The pixel floors keep hand jitter from failing short lines: a chord of 100 allows a largest
    // distance of 8.5, but one of 50 gets 6 instead of 4.25.
    if (largest > std::max(0.085 * chordLength, 6.0)
        || rootMeanSquare(distances) > std::max(0.045 * chordLength, 3.5)) {
        return std::nullopt;
    }
    const double alpha = std::abs(std::atan2(chord.y(), chord.x())) * 180 / kPi;
    QPointF end = r.last();
    // The absolute angle runs from 0 to 180, so a horizontal line drawn leftwards shows up near
    // 180. Only the end point moves: a chord of (100, 5) is at about 2.9 degrees and is levelled
    // to the start's y.
    if (alpha <= 5 || std::abs(alpha - 180) <= 5) {
        end.setY(r.first().y());
    } else if (std::abs(alpha - 90) <= 5) {
        end.setX(r.first().x());
    }
    return PenLine{r.first(), end};
}

// The angle is in radians and rms is relative to the radius. A fit counts as bad until fitEllipse
// has measured it.
struct EllipseFit {
    QPointF center;
    double radiusX = 0;
    double radiusY = 0;
    double angle = 0;
    double rms = 0;
    bool bad = true;
};

// Takes the axis direction from the points' second moments, the first radii from their extents
// along those axes, then scales both radii by the mean normalised distance. The list must not be
// empty, as the mean divides by its size.
EllipseFit fitEllipse(const QList<QPointF>& s)
{
    QPointF mean;
    for (const QPointF& p : s) {
        mean += p;
    }
    mean /= double(s.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (const QPointF& p : s) {
        sxx += (p.x() - mean.x()) * (p.x() - mean.x());
        syy += (p.y() - mean.y()) * (p.y() - mean.y());
        sxy += (p.x() - mean.x()) * (p.y() - mean.y());
    }
    double theta = snapAxisAngle(0.5 * std::atan2(2 * sxy, sxx - syy), 12);
    // A quarter turn only swaps the two axes. Resetting it to 0 before the extents are measured
    // makes radiusX the horizontal radius.
    if (std::abs(std::abs(theta) - kPi / 2) < 0.001) {
        theta = 0;
    }
    const double c = std::cos(theta), sn = std::sin(theta);
    double minU = INFINITY, maxU = -INFINITY, minV = INFINITY, maxV = -INFINITY;
    for (const QPointF& p : s) {
        const double u = p.x() * c + p.y() * sn;
        const double v = p.y() * c - p.x() * sn;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    const double cu = (minU + maxU) / 2, cv = (minV + maxV) / 2;
    EllipseFit fit;
    // The middle of the extents was found in rotated coordinates, so it is turned back by theta
    // here.
    fit.center = QPointF(cu * c - cv * sn, cu * sn + cv * c);
    const double a0 = std::max((maxU - minU) / 2, 4.0);
    const double b0 = std::max((maxV - minV) / 2, 4.0);
    QList<double> radii;
    double sum = 0;
    for (const QPointF& p : s) {
        const double dx = p.x() - fit.center.x(), dy = p.y() - fit.center.y();
        // This is 1 for a point exactly on the first ellipse, below 1 inside it and above 1
        // outside.
        const double r = std::hypot((dx * c + dy * sn) / a0, (dy * c - dx * sn) / b0);
        radii.append(r);
        sum += r;
    }
    // Extents follow the outermost points, so the mean corrects them: with a0 = 40 and a mean of
    // 0.95 the radius becomes 38.
    const double mu = std::max(sum / double(radii.size()), 0.5);
    QList<double> deviations;
    double largest = 0;
    for (double r : radii) {
        deviations.append(r / mu - 1);
        largest = std::max(largest, std::abs(r / mu - 1));
    }
    fit.rms = rootMeanSquare(deviations);
    fit.radiusX = a0 * mu;
    fit.radiusY = b0 * mu;
    fit.angle = theta;
    // With its axes along the sides, even a perfect square has an rms of about 0.11 and passes, so
    // a good ellipse alone does not rule out a rectangle.
    fit.bad = largest > 0.34 || fit.rms > 0.15;
    return fit;
}

struct RectangleFit {
    QRectF rect;
    double rms = 0;
    double fill = 0;
    bool passes = false;
};

// The corners must be in order around the outline, since consecutive ones form a side; the modulo
// joins the last to the first.
double nearestSideDistance(const QPointF& p, const QList<QPointF>& corners)
{
    double nearest = INFINITY;
    for (qsizetype i = 0; i < corners.size(); ++i) {
        nearest = std::min(nearest, distanceToSegment(p, corners[i], corners[(i + 1) % corners.size()]));
    }
    return nearest;
}

RectangleFit fitRectangle(const QList<QPointF>& s, const QRectF& box, double area, double sigma)
{
    const double w = box.width(), h = box.height();
    // For a 100 by 60 box the strip along each edge is 10.8 wide. A point near a corner falls into
    // two strips and counts for both sides.
    const double tolerance = std::max(0.18 * std::min(w, h), 6.0);
    QList<double> leftX, leftY, rightX, rightY, topX, topY, bottomX, bottomY;
    for (const QPointF& p : s) {
        if (p.x() - box.left() <= tolerance) {
            leftX.append(p.x());
            leftY.append(p.y());
        }
        if (box.right() - p.x() <= tolerance) {
            rightX.append(p.x());
            rightY.append(p.y());
        }
        if (p.y() - box.top() <= tolerance) {
            topX.append(p.x());
            topY.append(p.y());
        }
        if (box.bottom() - p.y() <= tolerance) {
            bottomX.append(p.x());
            bottomY.append(p.y());
        }
    }
    // Each side needs at least three points that also spread over half its length, so a curve
    // merely touching the box edge does not count as a side.
    const bool fourSided = leftX.size() >= 3 && rightX.size() >= 3 && topX.size() >= 3 && bottomX.size() >= 3 && h > 1
        && spanRatio(leftY, h) >= 0.5 && spanRatio(rightY, h) >= 0.5 && spanRatio(topX, w) >= 0.5
        && spanRatio(bottomX, w) >= 0.5;
    // Medians let a few stray points leave the side where most of its points lie; the box edge
    // stands in when a strip is empty.
    const double left = median(leftX).value_or(box.left());
    const double right = median(rightX).value_or(box.right());
    const double top = median(topY).value_or(box.top());
    const double bottom = median(bottomY).value_or(box.bottom());
    RectangleFit fit;
    fit.rect = QRectF(left, top, std::max(right - left, 8.0), std::max(bottom - top, 8.0));
    const QList<QPointF> corners{fit.rect.topLeft(), QPointF(fit.rect.right(), fit.rect.top()), fit.rect.bottomRight(),
                                 QPointF(fit.rect.left(), fit.rect.bottom())};
    QList<double> errors;
    double largest = 0;
    for (const QPointF& p : s) {
        const double e = nearestSideDistance(p, corners) / sigma;
        errors.append(e);
        largest = std::max(largest, e);
    }
    fit.rms = rootMeanSquare(errors);
    fit.fill = area / (fit.rect.width() * fit.rect.height());
    fit.passes = fourSided && largest <= 0.25 && fit.fill >= 0.78 && fit.rms <= 0.115;
    return fit;
}

} // namespace

std::optional<PenShape> recognizePenShape(const QList<QPointF>& points)
{
    // 1. Clean-up.
    QList<QPointF> kept;
    for (const QPointF& p : points) {
        // Measuring from the last kept point, not the previous raw one, lets slow movement add up
        // until it is kept.
        if (kept.isEmpty() || distance(kept.last(), p) >= 0.5) {
            kept.append(p);
        }
    }
    if (kept.size() < 6) {
        return std::nullopt;
    }
    const double strokeLength = polylineLength(kept);
    const QRectF box = pointsBoundingBox(kept);
    const double diagonal = std::hypot(box.width(), box.height());
    if (strokeLength < 24 || diagonal < 16) {
        return std::nullopt;
    }
    // 2-3. Resampling, then the straight line.
    const QList<QPointF> r = resampleStroke(kept);
    if (auto line = straightLine(r, strokeLength)) {
        return line;
    }
    // 4. Closed shapes need some size.
    if (box.width() < 14 || box.height() < 14) {
        return std::nullopt;
    }
    // 5. Closure: cut an overdrawn loop at the point nearest its start.
    qsizetype k = 32;
    // The search starts at sample 32 so that the samples just after the start do not pass for its
    // closure. Index 32 is read directly, so resampleStroke must return at least 33 points.
    double gap = distance(r[32], r[0]);
    for (qsizetype i = 33; i < r.size(); ++i) {
        const double d = distance(r[i], r[0]);
        if (d < gap) {
            gap = d;
            k = i;
        }
    }
    // With a diagonal of 100, a gap above 44 leaves the stroke open.
    if (gap > std::max(0.44 * diagonal, 28.0)) {
        return std::nullopt;
    }
    // Cutting needs a tighter gap than closing does, 30 instead of 44 for a diagonal of 100, and
    // drops the tail after sample k. Otherwise the whole stroke is used.
    const QList<QPointF> loop = (k <= 61 && gap <= std::max(0.3 * diagonal, 24.0)) ? r.mid(0, k + 1) : r;
    const double loopLength = polylineLength(loop);
    // A closed path that reaches across its box is at least two diagonals long; 1.75 leaves room
    // for the gap. The second test rejects a stroke whose cut-off tail is over 60 % of the loop.
    if (loopLength < 1.75 * diagonal || strokeLength > 1.6 * loopLength) {
        return std::nullopt;
    }
    // 6. The normalised loop.
    const QList<QPointF> s = resampleStroke(loop);
    const QRectF loopBox = pointsBoundingBox(s);
    const double w = loopBox.width(), h = loopBox.height();
    const double loopDiagonal = std::hypot(w, h);
    if (w < 14 || h < 14 || loopLength > 1.45 * 2 * (w + h)) {
        return std::nullopt;
    }
    const double area = std::abs(polygonArea(s));
    const double boxFill = w * h < 1 ? area : area / (w * h);
    if (boxFill < 0.28) {
        return std::nullopt;
    }
    // 7. Convexity.
    const QList<QPointF> hull = convexHull(s);
    if (hull.size() < 3) {
        return std::nullopt;
    }
    const double hullPerimeter = polygonPerimeter(hull);
    const double hullArea = std::abs(polygonArea(hull));
    // Wiggles make the loop longer than its hull and dents take area away from it, so the two
    // ratios catch different departures from convexity.
    if (hullPerimeter <= 1 || hullArea <= 1 || loopLength > 1.28 * hullPerimeter || area / hullArea < 0.78) {
        return std::nullopt;
    }
    // 8-9. Ellipse and rectangle fits.
    const EllipseFit ellipse = fitEllipse(s);
    // The mean half extent, at least 8. For a circle it equals the radius, which puts side
    // distances on the same scale as the ellipse's relative error. A 100 by 60 loop gives 40, so
    // the 0.25 limit means 10 pixels.
    const double sigma = std::max((w + h) * 0.25, 8.0);
    const RectangleFit rectangle = fitRectangle(s, loopBox, area, sigma);
    // 10. Triangle, tried first.
    if (const auto triangle = largestTriangle(hull)) {
        const auto [a, b, c] = *triangle;
        const double shortest = std::min({distance(a, b), distance(b, c), distance(c, a)});
        const bool wellShaped = shortest >= 0.22 * loopDiagonal && vertexAngle(a, b, c) >= 18
            && vertexAngle(b, c, a) >= 18 && vertexAngle(c, a, b) >= 18;
        if (wellShaped) {
            QList<double> errors;
            double largest = 0;
            for (const QPointF& p : s) {
                const double e = nearestSideDistance(p, {a, b, c}) / sigma;
                errors.append(e);
                largest = std::max(largest, e);
            }
            const double rms = rootMeanSquare(errors);
            // A triangle covers at most half of its bounding box and an upright ellipse about
            // 0.785, so 0.68 separates them with slack for rough drawing. Its rms must also be
            // over 10 % better than both other fits.
            if (boxFill <= 0.68 && rms <= 0.115 && largest <= 0.25 && rms < 0.9 * ellipse.rms
                && rms < 0.9 * rectangle.rms) {
                return levelTriangleSide(*triangle);
            }
        }
    }
    // 11. Rectangle or square, else circle or ellipse.
    if (rectangle.passes
        && (ellipse.bad || 0.92 * ellipse.rms > rectangle.rms
            || (rectangle.rms <= 1.05 * ellipse.rms && rectangle.fill >= 0.87))) {
        const QRectF& q = rectangle.rect;
        const double larger = std::max(q.width(), q.height());
        const double ratio = larger >= 1 ? std::min(q.width(), q.height()) / larger : 0;
        if (ratio < 0.86) {
            return PenRectangle{q, false};
        }
        // Near-equal sides are averaged about the same centre: 100 by 90 has a ratio of 0.9 and
        // becomes a square of 95.
        const double side = (q.width() + q.height()) / 2;
        return PenRectangle{QRectF(q.center().x() - side / 2, q.center().y() - side / 2, side, side), true};
    }
    if (!ellipse.bad) {
        const double larger = std::max(ellipse.radiusX, ellipse.radiusY);
        const double ratio = larger >= 1 ? std::min(ellipse.radiusX, ellipse.radiusY) / larger : 0;
        // Radii of 50 and 42 have a ratio of 0.84 and give a circle of radius 46; the angle is
        // dropped since a circle has none.
        if (ratio >= 0.8) {
            return PenCircle{ellipse.center, (ellipse.radiusX + ellipse.radiusY) / 2};
        }
        return PenEllipse{ellipse.center, ellipse.radiusX, ellipse.radiusY, ellipse.angle};
    }
    return std::nullopt;
}

} // namespace vq::editor
