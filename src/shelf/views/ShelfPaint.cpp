/*
 * Supplies the shelf's drawing code with colours, gradient stops, simple paths and the device
 * scale. The functions keep no state, so they can be called in any order. The white and black
 * helpers go through srgb() and share its alpha clamp, and ringColorAt() blends neighbouring
 * colours with mixColor().
 */
#include "shelf/views/ShelfPaint.h"

#include "skin/Palette.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::shelf {

QColor srgb(int red, int green, int blue, double alpha)
{
    QColor colour(red, green, blue);
    // A computed alpha may overshoot: 1.2 becomes opaque. The three components aren't clamped and
    // must already lie in 0...255.
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

QColor whiteAlpha(double alpha)
{
    return srgb(255, 255, 255, alpha);
}

QColor blackAlpha(double alpha)
{
    return srgb(0, 0, 0, alpha);
}

QColor mixColor(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    QColor result;
    result.setRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())), float(mix(a.blueF(), b.blueF())),
                   float(mix(a.alphaF(), b.alphaF())));
    return result;
}

QColor ringColorAt(const QList<QColor>& colours, double phase)
{
    if (colours.isEmpty()) {
        return Qt::white;
    }
    if (colours.size() == 1) {
        return colours.first();
    }
    // Taking off the floor wraps negative phases too: -0.25 becomes 0.75. With three colours x is
    // then 1.5, halfway between the second and the third. Phase 1 wraps to the first colour, so a
    // ring without a seam needs its first colour repeated at the end.
    const double f = phase - std::floor(phase);
    const double x = f * double(colours.size() - 1);
    // The upper limit keeps i + 1 inside the list even when a tiny negative phase rounds f up to
    // 1.
    const int i = std::clamp(int(std::floor(x)), 0, int(colours.size()) - 2);
    return mixColor(colours[i], colours[i + 1], x - i);
}

namespace {

// The two lists are walked together without a length check, so there must be at least as many
// locations as colours.
QGradientStops evenStops(std::initializer_list<QColor> colours, std::initializer_list<double> locations, double alpha)
{
    QGradientStops stops;
    auto location = locations.begin();
    for (const QColor& colour : colours) {
        stops.append({*location++, foundation::withAlphaScaled(colour, alpha)});
    }
    return stops;
}

} // namespace

QGradientStops cardEdgeGradient(double alpha)
{
    return evenStops({skin::paletteTeal(), skin::paletteBlue(), skin::palettePurple()}, {0, 0.5, 1}, alpha);
}

QGradientStops warmActionGradient(double alpha)
{
    return evenStops({skin::paletteAmber(), skin::paletteOrange(), skin::paletteMagenta(), skin::palettePurple()},
                     {0, 0.34, 0.68, 1}, alpha);
}

QGradientStops brandStops(double alpha)
{
    QGradientStops stops = skin::brandGradient(alpha);
    // A single stop would divide by zero and keeps its own position. Five stops land on 0, 0.25,
    // 0.5, 0.75 and 1.
    if (stops.size() > 1) {
        for (qsizetype i = 0; i < stops.size(); ++i) {
            stops[i].first = double(i) / double(stops.size() - 1);
        }
    }
    return stops;
}

void fillStrokeWithGradient(QPainter& painter, const QPainterPath& path, double width, const QRectF& rect,
                            double angleDegrees, const QGradientStops& stops)
{
    // The stroke is filled as an outline, so the gradient runs across rect whatever the bounds of
    // the path.
    painter.fillPath(skin::strokeOutline(path, width), QBrush(skin::angledGradient(rect, angleDegrees, stops)));
}

QPainterPath capsulePath(const QRectF& rect)
{
    QPainterPath path;
    // Half the shorter side rounds the ends fully: 100 by 20 gets a radius of 10.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath ovalPath(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

double paintScale(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    // A painter without a device counts as scale 1.
    return device ? std::max(device->devicePixelRatioF(), 1.0) : 1.0;
}

} // namespace vq::shelf
