#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <variant>

namespace vq::editor {

// A regular shape recognised from a pen stroke, in image pixels (origin top-left, y down).
struct PenLine {
    QPointF start;
    QPointF end;
    bool operator==(const PenLine&) const = default;
};
struct PenCircle {
    QPointF center;
    double radius = 0;
    bool operator==(const PenCircle&) const = default;
};
struct PenEllipse {
    QPointF center;
    double radiusX = 0;
    double radiusY = 0;
    double angle = 0; // radians; direction of the radiusX axis from +x toward +y
    bool operator==(const PenEllipse&) const = default;
};
struct PenRectangle {
    QRectF rect;
    bool isSquare = false;
    bool operator==(const PenRectangle&) const = default;
};
struct PenTriangle {
    QPointF a;
    QPointF b;
    QPointF c;
    bool operator==(const PenTriangle&) const = default;
};

// The kinds in their fixed order: line 0, circle 1, ellipse 2, rectangle 3, triangle 4.
using PenShape = std::variant<PenLine, PenCircle, PenEllipse, PenRectangle, PenTriangle>;

// The stroke's regular shape, or nothing when it fits none. Pure; any thread.
std::optional<PenShape> recognizePenShape(const QList<QPointF>& points);

// The outline polyline of a shape; closed shapes repeat their first point at the end.
QList<QPointF> penShapeOutline(const PenShape& shape);

// angle brought into -pi/2 ... pi/2, snapped to 0 or +-pi/2 within toleranceDegrees.
double snapAxisAngle(double angle, double toleranceDegrees);

// Geometry the recogniser is built from.
double polylineLength(const QList<QPointF>& points);
double polygonPerimeter(const QList<QPointF>& points);
double polygonArea(const QList<QPointF>& points); // signed
QRectF pointsBoundingBox(const QList<QPointF>& points);
QList<QPointF> resampleStroke(const QList<QPointF>& points);
QList<QPointF> convexHull(QList<QPointF> points);
std::optional<PenTriangle> largestTriangle(const QList<QPointF>& points);
PenTriangle levelTriangleSide(const PenTriangle& triangle);
double vertexAngle(const QPointF& p, const QPointF& v, const QPointF& q);
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b);
std::optional<double> median(QList<double> values);
// (largest - smallest) / extent when extent > 1, else 0; 0 for no values.
double spanRatio(const QList<double>& values, double extent);

} // namespace vq::editor
