#pragma once

#include <QSizeF>

class QPainter;

namespace vq::capture {

// The pieces of the full-screen marquee over a panel of the given size (points), back to front:
// the wash, the glow, the spectrum ring and the inner rim. elapsed: seconds since shown.
int marqueeWashAlpha(double elapsed, bool animated); // 0 to 255; 0 once the wash has faded
void drawMarqueeGlow(QPainter& painter, const QSizeF& size);
void drawMarqueeRing(QPainter& painter, const QSizeF& size, double elapsed, bool animated);
void drawMarqueeRim(QPainter& painter, const QSizeF& size);

} // namespace vq::capture
