#pragma once

#include <QColor>
#include <QGradientStops>
#include <QPainterPath>
#include <QRectF>

#include "foundation/ColorAlpha.h" // withAlphaScaled, which the shelf's drawing uses throughout
#include "skin/AngledGradient.h"
#include "skin/Palette.h" // tealBlueVioletGradient, shared with the editor
#include "skin/StrokeOutline.h"

class QPainter;

namespace vq::shelf {

// Colours as the shelf's drawing states them: sRGB components 0...255 and an alpha 0...1.
QColor srgb(int red, int green, int blue, double alpha = 1.0);
QColor whiteAlpha(double alpha);
QColor blackAlpha(double alpha);

// Component-wise blend of a toward b by t (clamped to 0...1), alpha included.
QColor mixColor(const QColor& a, const QColor& b, double t);
// The colour at phase (its fractional part) along colours spread evenly over 0...1.
QColor ringColorAt(const QList<QColor>& colours, double phase);

// The shelf's gradients, every colour at the given alpha.
QGradientStops cardEdgeGradient(double alpha); // teal, blue, purple of the palette
QGradientStops warmActionGradient(double alpha); // amber, orange, magenta, purple
QGradientStops brandStops(double alpha); // the five brand colours, evenly spread

// Fills the stroke of path with the gradient drawn across rect (a gradient-coloured line).
void fillStrokeWithGradient(QPainter& painter, const QPainterPath& path, double width, const QRectF& rect,
                            double angleDegrees, const QGradientStops& stops);

// Capsule and circle shapes.
QPainterPath capsulePath(const QRectF& rect);
QPainterPath ovalPath(const QRectF& rect);

// Device pixels per point of what painter draws into (at least 1).
double paintScale(const QPainter& painter);

} // namespace vq::shelf
