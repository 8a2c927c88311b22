#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace vq::inspection {

// The rulers' palette.
QColor rulerBlue(); // #0A84FF: measuring rulers
QColor rulerLightBlue(); // #40BAFF: their lines, ticks, the screen crosshair
QColor rulerPink(); // #FF375F: the snapped box
QColor rulerLightPink(); // #FF6987

// One ruler between two points of a top-down view, measured in pixels (the caller's numbers).
struct RulerMeasurementDrawing {
    QColor primary;
    QColor secondary;
    bool showSummary = false;
    QPointF start;
    QPointF end;
    double width = 0;
    double height = 0;
    double distance = 0;
    QSizeF bounds;
    double scale = 1;
    bool snapped = false;
    // Where the width label may not go when placed above the box.
    QList<QRectF> avoidRects;
};

// Less than 2 points apart on either axis: a segment with end ticks and dots; otherwise the box
// the points span, with its fill, outlines, ticks every 10 points, corner brackets, a dashed
// diagonal (measuring style) and its width and height labels; then the summary label on request.
void drawRulerMeasurement(QPainter& painter, const RulerMeasurementDrawing& ruler);

// The label texts and centres drawRulerMeasurement would use for a box (tests and the screen
// ruler's label list).
QPointF rulerWidthLabelCentre(const QRectF& rect, const QString& text, QSizeF bounds, const QList<QRectF>& avoid);
QPointF rulerHeightLabelCentre(const QRectF& rect, QSizeF bounds);
QPointF rulerSummaryLabelCentre(const QRectF& rect, QSizeF bounds);

// The ticks along the top and left edges: 3, 5 (every fifth) and 7 (every tenth) points long.
QPainterPath rulerTicksPath(const QRectF& rect);
void drawRulerTicks(QPainter& painter, const QColor& colour, const QRectF& rect);
void drawRulerEndpoint(QPainter& painter, const QColor& colour, QPointF point);
QPainterPath rulerCornerPath(const QRectF& rect, double arm);

} // namespace vq::inspection
