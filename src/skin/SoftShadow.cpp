#include "skin/SoftShadow.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace vq {

namespace {

// One box blur pass over the alpha channel, horizontally then vertically.
void boxBlur(QImage& image, int r)
{
    const int w = image.width(), h = image.height();
    std::vector<int> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int count = horizontal ? h : w, length = horizontal ? w : h;
        for (int i = 0; i < count; ++i) {
            auto at = [&](int j) -> uchar& {
                return horizontal ? image.scanLine(i)[j * 4 + 3] : image.scanLine(j)[i * 4 + 3];
            };
            for (int j = 0; j < length; ++j) {
                line[j] = at(j);
            }
            int sum = 0;
            for (int j = -r; j <= r; ++j) {
                sum += (j >= 0 && j < length) ? line[j] : 0;
            }
            for (int j = 0; j < length; ++j) {
                at(j) = uchar(sum / (2 * r + 1));
                const int out = j - r, in = j + r + 1;
                sum += (in < length ? line[in] : 0) - (out >= 0 ? line[out] : 0);
            }
        }
    };
    pass(true);
    pass(false);
}

} // namespace

void drawSoftShadow(QPainter& painter, const QPainterPath& shape, double radius, QPointF offset, const QColor& colour)
{
    const QRectF area = shape.boundingRect().adjusted(-radius * 2, -radius * 2, radius * 2, radius * 2);
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize size(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));
    if (size.isEmpty()) {
        return;
    }
    QImage mask(size, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-area.topLeft());
        p.fillPath(shape, Qt::black);
    }
    // Three box passes approximate a gaussian whose extent is the radius.
    const int r = std::max(1, int(std::lround(radius * scale / 3)));
    for (int i = 0; i < 3; ++i) {
        boxBlur(mask, r);
    }
    QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(colour);
    {
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    tinted.setDevicePixelRatio(scale);
    painter.drawImage(area.topLeft() + offset, tinted);
}

} // namespace vq
