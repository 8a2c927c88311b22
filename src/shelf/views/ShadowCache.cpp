#include "shelf/views/ShadowCache.h"

#include "shelf/views/ShelfPaint.h"
#include "skin/BoxBlur.h"
#include "skin/RoundedRectPath.h"
#include "skin/TintedMask.h"

#include <QCache>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace vq::shelf {
namespace {

struct CachedImage {
    QImage image;
    double pad = 0;
};

QCache<QString, CachedImage>& cache()
{
    // Shadows of the shelf's cards, badges, pills and buttons; a few MB at most.
    static QCache<QString, CachedImage> images(16 * 1024 * 1024);
    return images;
}

ShadowCacheStats& stats()
{
    static ShadowCacheStats counters;
    return counters;
}

QPainterPath shapePath(const ShadowShape& shape, QPointF origin)
{
    const QRectF rect(origin, shape.size);
    switch (shape.kind) {
    case ShadowShape::Kind::capsule:
        return capsulePath(rect);
    case ShadowShape::Kind::oval:
        return ovalPath(rect);
    case ShadowShape::Kind::continuousRoundedRect:
        break;
    }
    return skin::continuousRoundedRectPath(rect, shape.radius);
}

CachedImage renderShadow(const ShadowShape& shape, double blur, const QColor& colour, double scale)
{
    const double pad = std::ceil(blur * 1.5) + 1;
    const QSize size(int(std::ceil((shape.size.width() + 2 * pad) * scale)),
                     int(std::ceil((shape.size.height() + 2 * pad) * scale)));
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        // Written rather than blended onto the clear mask: the same pixels, without the raster
        // engine's hand-over to its threads.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillPath(shapePath(shape, QPointF(pad, pad)), Qt::black);
    }
    blurShadowMask(mask, blur, scale);
    QImage tinted = skin::tintedMask(mask, colour);
    tinted.setDevicePixelRatio(scale);
    return {tinted, pad};
}

} // namespace

void blurShadowMask(QImage& mask, double blur, double scale)
{
    // A layer shadow's blur radius spreads like a gaussian of half that deviation; three box
    // passes of this width come close to it.
    const double sigma = std::max(blur, 0.0) / 2 * scale;
    const int r = std::max(0, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    for (int i = 0; r > 0 && i < 3; ++i) {
        skin::boxBlur(mask, r);
    }
}

void drawCachedShadow(QPainter& painter, const ShadowShape& shape, QPointF topLeft, double blur, QPointF offset,
                      const QColor& colour)
{
    if (shape.size.width() <= 0 || shape.size.height() <= 0 || colour.alpha() == 0) {
        return;
    }
    const double scale = paintScale(painter);
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(int(shape.kind))
                            .arg(shape.size.width(), 0, 'f', 3)
                            .arg(shape.size.height(), 0, 'f', 3)
                            .arg(shape.radius, 0, 'f', 3)
                            .arg(blur, 0, 'f', 3)
                            .arg(scale, 0, 'f', 3)
                            .arg(colour.rgba(), 0, 16);
    CachedImage* cached = cache().object(key);
    if (cached) {
        ++stats().hits;
    } else {
        ++stats().misses;
        // The cache deletes what it cannot keep: the rendered image stays here, shared with it.
        static CachedImage rendered;
        rendered = renderShadow(shape, blur, colour, scale);
        cached = new CachedImage(rendered);
        if (!cache().insert(key, cached, int(rendered.image.sizeInBytes()))) {
            // Too large to keep: drawn this once.
            cached = &rendered;
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(topLeft + offset - QPointF(cached->pad, cached->pad), cached->image);
    painter.restore();
}

ShadowCacheStats shadowCacheStats()
{
    return stats();
}

void clearShadowCache()
{
    cache().clear();
    stats() = {};
}

} // namespace vq::shelf
