/*
 * Computes and paints the marquee's parts for a panel size and a moment. Wash strength and start
 * angle come from elapsed time alone, so a frame can be worked out in any order with no state
 * kept. Glow and ring stroke one shared path and the rim follows it slightly further in, so the
 * three stay concentric at any size.
 */
#include "capture/MarqueeDrawing.h"

#include "capture/CaptureFlash.h"
#include "capture/SpectrumGradient.h"
#include "skin/Motion.h"
#include "skin/RoundedRectPath.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vq::capture {

namespace {

// The wash ends before the turn does, so later frames differ only in the ring's angle.
constexpr double kWashSeconds = 0.18;
constexpr double kTurnSeconds = 0.58;

QRectF ringRect(const QSizeF& size)
{
    // The glow's widest pen is 21.5, so it reaches 3.5 + 10.75 = 14.25 points inward; that has to
    // stay below kMarqueeBand (18), outside which only the wash is painted.
    return QRectF(QPointF(0, 0), size).adjusted(3.5, 3.5, -3.5, -3.5);
}

QPainterPath ringPath(const QSizeF& size)
{
    return skin::continuousRoundedRectPath(ringRect(size), marqueeRingRadius(size.width(), size.height()));
}

} // namespace

int marqueeWashAlpha(double elapsed, bool animated)
{
    if (!animated) {
        return 0;
    }
    const double t = std::clamp(elapsed / kWashSeconds, 0.0, 1.0);
    // Alpha starts at 41 (0.16 * 255), is 10 halfway through and 0 from 0.18 s on.
    const double wash = 0.16 * (1.0 - (1.0 - (1.0 - t) * (1.0 - t))); // ease-out to 0
    return qRound(wash * 255);
}

void drawMarqueeGlow(QPainter& painter, const QSizeF& size)
{
    // A violet stroke with a teal halo.
    const QPainterPath path = ringPath(size);
    // Widest and faintest first: 21.5 wide at alpha 23, then 16.5 at 35, then 11.5 at 69, so the
    // overlaps build up towards the line.
    for (int i = 3; i >= 1; --i) {
        painter.strokePath(path, QPen(QColor(0x2E, 0xC4, 0xB6, qRound(0.68 * 255 / (i * 2.5))), 6.5 + i * 5.0));
    }
    painter.strokePath(path, QPen(QColor(0xA3, 0x5E, 0xE8, qRound(0.38 * 255)), 6.5));
}

QPainterPath marqueeRingPath(const QSizeF& size)
{
    return ringPath(size);
}

QGradientStops marqueeRingStops()
{
    QGradientStops stops;
    const auto& colors = spectrumGradientColors();
    const auto& locations = spectrumGradientLocations();
    // Walked backwards so that the mirrored positions still ascend: location 0.94 becomes 0.06.
    // The mirroring makes the colours run clockwise although Qt's gradient runs counter-clockwise.
    for (qsizetype i = colors.size() - 1; i >= 0; --i) {
        stops.append({1.0 - locations[i], colors[i]});
    }
    return stops;
}

double marqueeRingAngle(double elapsed, bool animated)
{
    // Turned by up to -1.45 pi over 0.58 s.
    double angle = 0;
    // Without animation the angle stays at 90; otherwise it goes from 90 to 90 + 261 = 351 degrees
    // and holds there.
    if (animated) {
        const double t = std::clamp(elapsed / kTurnSeconds, 0.0, 1.0);
        angle = -1.45 * std::numbers::pi * skin::cubicBezierEase(t, 0.22, 0.85, 0.3, 1.0);
    }
    // Qt's conical gradient runs counter-clockwise from 3 o'clock; the ring starts at 12 o'clock.
    return 90.0 - angle * 180.0 / std::numbers::pi;
}

void drawMarqueeRing(QPainter& painter, const QSizeF& size, double elapsed, bool animated)
{
    QConicalGradient gradient(QRectF(QPointF(0, 0), size).center(), marqueeRingAngle(elapsed, animated));
    gradient.setStops(marqueeRingStops());
    painter.strokePath(ringPath(size), QPen(QBrush(gradient), kMarqueeRingWidth));
}

void drawMarqueeRim(QPainter& painter, const QSizeF& size)
{
    const double radius = marqueeRingRadius(size.width(), size.height());
    // The line lies 5.1 points in from the edge, on the inner side of the ring's stroke, which
    // covers 1.3 to 5.7. The floor of 2 keeps the corner radius positive on tiny panels.
    const QPainterPath rim =
        skin::continuousRoundedRectPath(ringRect(size).adjusted(1.6, 1.6, -1.6, -1.6), std::max(radius - 1.5, 2.0));
    painter.strokePath(rim, QPen(QColor(255, 255, 255, qRound(0.75 * 255)), 1.15));
}

} // namespace vq::capture
