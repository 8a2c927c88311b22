/*
 * Paints one finished measurement over its parent by filling a RulerMeasurementDrawing and passing
 * it to drawRulerMeasurement.
 */
#include "inspection/RulerOverlay.h"

#include "inspection/RulerDrawing.h"

#include <QPainter>

namespace vq::inspection {

RulerOverlay::RulerOverlay(QWidget* parent) : skin::FlippedView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("pirk-ruler-overlay"));
    // Starts hidden. The points and the measurement are plain fields, so whoever sets them must
    // also show the view and ask for a repaint.
    hide();
}

void RulerOverlay::paintEvent(QPaintEvent*)
{
    // A half-made measurement paints nothing.
    if (!a || !b || !measurement) {
        return;
    }
    QPainter p(this);
    p.setClipRect(rect());
    RulerMeasurementDrawing ruler;
    ruler.primary = rulerBlue();
    ruler.secondary = rulerLightBlue();
    ruler.showSummary = true;
    ruler.start = *a;
    ruler.end = *b;
    ruler.width = measurement->width;
    ruler.height = measurement->height;
    ruler.distance = measurement->distance;
    ruler.bounds = size();
    drawRulerMeasurement(p, ruler);
}

} // namespace vq::inspection
