#pragma once

#include <QSizeF>

class QPainter;

namespace vq {

// The cubic Bezier easing with control points (x1, y1) and (x2, y2), at progress t in [0, 1].
double cubicBezierEase(double t, double x1, double y1, double x2, double y2);

// The pieces of the full-screen marquee over a panel of the given size (points), back to front:
// the wash, the glow, the spectrum ring and the inner rim. elapsed: seconds since shown.
int marqueeWashAlpha(double elapsed, bool animated);  // 0 to 255; 0 once the wash has faded
void drawMarqueeGlow(QPainter& painter, const QSizeF& size);
void drawMarqueeRing(QPainter& painter, const QSizeF& size, double elapsed, bool animated);
void drawMarqueeRim(QPainter& painter, const QSizeF& size);

} // namespace vq
