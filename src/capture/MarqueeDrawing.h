#pragma once

#include <QGradient>
#include <QPainterPath>
#include <QSizeF>

class QPainter;

namespace vq::capture {

// How far in from the edges the marquee's ring, glow and rim reach (points): all but the wash.
constexpr int kMarqueeBand = 18;

// The pieces of the full-screen marquee over a panel of the given size (points), back to front:
// the wash, the glow, the spectrum ring and the inner rim. elapsed: seconds since shown.
int marqueeWashAlpha(double elapsed, bool animated); // 0 to 255; 0 once the wash has faded
void drawMarqueeGlow(QPainter& painter, const QSizeF& size);
void drawMarqueeRing(QPainter& painter, const QSizeF& size, double elapsed, bool animated);
// The ring's line, its pen's width, and its conic gradient: the stops and the start angle (Qt's
// degrees, counter-clockwise from 3 o'clock) at that moment.
QPainterPath marqueeRingPath(const QSizeF& size);
constexpr double kMarqueeRingWidth = 4.4;
QGradientStops marqueeRingStops();
double marqueeRingAngle(double elapsed, bool animated);
void drawMarqueeRim(QPainter& painter, const QSizeF& size);

} // namespace vq::capture
