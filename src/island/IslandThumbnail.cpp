/*
 * Makes small pictures for the island by smooth downscaling. The scrolling variant first cuts out
 * the newest rows and then hands them to the general scaler.
 */
#include "island/IslandThumbnail.h"

#include "island/IslandLog.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::island {

QImage scaledThumbnailImage(const QImage& image, double maxSide)
{
    const double w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) {
        return {};
    }
    // The cap of 1 prevents enlarging: 400 by 200 with a limit of 160 gives 0.4, hence 160 by 80.
    const double k = std::min(maxSide / std::max(w, h), 1.0);
    // A very thin picture would round to 0 on its short side, so at least one pixel is kept.
    const int nw = std::max(1, int(std::round(w * k)));
    const int nh = std::max(1, int(std::round(h * k)));
    QImage out(nw, nh, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull()) {
        qCWarning(lcIsland) << "no memory for a thumbnail of" << nw << "x" << nh;
        return {};
    }
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, nw, nh), image);
    return out;
}

QImage scrollingThumbnailImage(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    const qint64 w = image.width(), h = image.height();
    // A width of 300 keeps the bottom 405 rows, or all of them if there are fewer.
    qint64 c = qint64(double(w) * 1.35);
    if (c < 1) {
        c = std::min<qint64>(h, 1);
    }
    if (c >= h) {
        c = h;
    }
    QImage strip = image.copy(0, int(h - c), int(w), int(c));
    if (strip.isNull()) {
        strip = image;
    }
    return scaledThumbnailImage(strip, 160);
}

} // namespace vq::island
