#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>

class QImage;
class QPainter;

namespace vq::shelf {

// A shape that casts a soft shadow: its size is all the blur needs, so the blurred image is
// kept per size, corner radius, blur, colour and backing scale and reused on every repaint.
struct ShadowShape {
    enum class Kind { continuousRoundedRect, capsule, oval };
    Kind kind = Kind::continuousRoundedRect;
    QSizeF size;
    double radius = 0;
};

// Paints the shadow of shape placed at topLeft, as a layer shadow with the blur radius, an
// offset (y down) and a colour would show it. The shape itself is not drawn.
void drawCachedShadow(QPainter& painter, const ShadowShape& shape, QPointF topLeft, double blur, QPointF offset,
                      const QColor& colour);

// Spreads a mask drawn at scale as a shadow with the blur radius spreads its shape (a gaussian
// of half that deviation, approximated by three box passes): an Alpha8 mask, or a shape drawn
// in black into a premultiplied ARGB image.
void blurShadowMask(QImage& mask, double blur, double scale);

struct ShadowCacheStats {
    int hits = 0;
    int misses = 0;
};
ShadowCacheStats shadowCacheStats();
void clearShadowCache();

} // namespace vq::shelf
