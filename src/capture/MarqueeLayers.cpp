#include "capture/MarqueeLayers.h"

#include "capture/MarqueeDrawing.h"
#include "foundation/ByteMul.h"
#include "skin/EdgeBands.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::capture {

namespace {

using foundation::byteMul;
using foundation::interpolatePixel255;

constexpr int kTableSize = skin::kGradientTableSize;

quint32 over(quint32 source, quint32 destination)
{
    return source + byteMul(destination, 255 - qAlpha(source));
}

} // namespace

void MarqueeLayers::prepare(const QSize& size)
{
    if (size == m_size && !m_bands.empty()) {
        return;
    }
    m_size = size;
    m_written = false;
    drawBands();
}

void MarqueeLayers::drawBands()
{
    m_bands.clear();
    m_ring.clear();
    m_band = QRegion();
    m_turning = QRegion();
    const int w = m_size.width();
    const int h = m_size.height();
    if (w <= 0 || h <= 0) {
        m_glow.clear();
        m_rim.clear();
        m_pixels.clear();
        return;
    }
    for (const QRect& rect : skin::edgeBandRects(m_size, kMarqueeBand)) {
        m_bands.push_back({rect});
    }
    std::size_t total = 0;
    for (Band& band : m_bands) {
        band.offset = total;
        total += std::size_t(band.rect.width()) * std::size_t(band.rect.height());
        m_band += band.rect;
    }
    m_glow.assign(total, 0);
    m_rim.assign(total, 0);
    m_pixels.assign(total, 0);
    m_glowImages.clear();
    m_rimImages.clear();
    for (const Band& band : m_bands) {
        const auto rows = [&band](std::vector<quint32>& pixels) {
            return QImage(reinterpret_cast<uchar*>(pixels.data() + band.offset), band.rect.width(), band.rect.height(),
                          band.rect.width() * 4, QImage::Format_ARGB32_Premultiplied);
        };
        m_glowImages.push_back(rows(m_glow));
        m_rimImages.push_back(rows(m_rim));
    }

    m_colors = skin::gradientTable(marqueeRingStops());

    const QSizeF panel(m_size);
    const QPainterPath ring = marqueeRingPath(panel);
    const QPointF centre = QRectF(QPointF(0, 0), panel).center();
    // The ring's pixels, counted by where they lie: a corner, or the straight run between.
    QRect zones[4][3];
    for (std::size_t n = 0; n < m_bands.size(); ++n) {
        const Band& band = m_bands[n];
        // Drawn straight into the kept rows (a painter on a copy of an image would detach it).
        const auto draw = [&](QImage& image, const auto& paint) {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-QPointF(band.rect.topLeft()));
            paint(painter);
        };
        draw(m_glowImages[n], [&](QPainter& p) { drawMarqueeGlow(p, panel); });
        draw(m_rimImages[n], [&](QPainter& p) { drawMarqueeRim(p, panel); });
        // The ring in opaque white: its alpha is the ring's coverage, whatever the colours.
        QImage coverage(band.rect.size(), QImage::Format_ARGB32_Premultiplied);
        coverage.fill(Qt::transparent);
        draw(coverage, [&](QPainter& p) { p.strokePath(ring, QPen(Qt::white, kMarqueeRingWidth)); });
        for (int y = 0; y < band.rect.height(); ++y) {
            const auto* cover = reinterpret_cast<const quint32*>(coverage.constScanLine(y));
            for (int x = 0; x < band.rect.width(); ++x) {
                const int alpha = qAlpha(cover[x]);
                if (alpha == 0) {
                    continue;
                }
                const QPoint at = band.rect.topLeft() + QPoint(x, y);
                // Where Qt's conical gradient measures the pixel's centre from.
                const double angle = std::atan2(at.y() + 0.5 - centre.y(), at.x() + 0.5 - centre.x());
                const std::size_t index = band.offset + std::size_t(y) * std::size_t(band.rect.width()) + x;
                m_ring.push_back({quint32(index), quint32(alpha), angle, m_rim[index], 0});
                const int zone = at.x() < kMarqueeBand ? 0 : at.x() >= w - kMarqueeBand ? 2 : 1;
                zones[n][zone] |= QRect(at, QSize(1, 1));
            }
        }
    }
    for (const auto& band : zones) {
        for (const QRect& zone : band) {
            m_turning += zone;
        }
    }
}

void MarqueeLayers::writeFrame(int wash, QRgb under, double angle)
{
    m_wash = wash;
    m_under = under;
    // The wash, a white fill, over what the surface shows; the glow over it. Qt blends a layer
    // onto an image of the same format on the calling thread, with its vector code.
    std::fill(m_pixels.begin(), m_pixels.end(), over(quint32(wash) * 0x01010101u, under));
    const auto blend = [this](const std::vector<QImage>& layers) {
        for (std::size_t n = 0; n < m_bands.size(); ++n) {
            QImage frame(reinterpret_cast<uchar*>(m_pixels.data() + m_bands[n].offset), m_bands[n].rect.width(),
                         m_bands[n].rect.height(), m_bands[n].rect.width() * 4, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&frame);
            painter.drawImage(0, 0, layers[n]);
        }
    };
    blend(m_glowImages);
    for (RingPixel& p : m_ring) {
        p.under = m_pixels[p.index];
    }
    // The ring's pixels lie beneath the rim: written now, they are written again as it turns.
    m_angle = angle;
    writeRing();
    blend(m_rimImages);
    m_written = true;
}

void MarqueeLayers::turnRing(double angle)
{
    m_angle = angle;
    writeRing();
    for (const RingPixel& p : m_ring) {
        if (p.rim) {
            m_pixels[p.index] = over(p.rim, m_pixels[p.index]);
        }
    }
}

void MarqueeLayers::writeRing()
{
    // As Qt's conical gradient finds a pixel's entry: its angle about the centre plus the start
    // angle, as a fraction of a turn counted the other way, rounded towards zero and repeated.
    const double start = m_angle * (M_PI / 180);
    const double inv2pi = M_1_PI / 2;
    const quint32* colors = m_colors.data();
    quint32* pixels = m_pixels.data();
    for (const RingPixel& p : m_ring) {
        const int entry = int((1 - (p.position + start) * inv2pi) * (kTableSize - 1) + 0.5) & (kTableSize - 1);
        const quint32 colour = colors[entry];
        pixels[p.index] = p.coverage == 255 ? colour : interpolatePixel255(colour, p.coverage, p.under);
    }
}

QImage MarqueeLayers::bandImage(const Band& band, QImage::Format format) const
{
    return QImage(reinterpret_cast<const uchar*>(m_pixels.data() + band.offset), band.rect.width(), band.rect.height(),
                  band.rect.width() * 4, format);
}

void MarqueeLayers::paint(QPainter& painter, const QRegion& region, const QSize& size, double elapsed, bool animated,
                          QRgb under)
{
    prepare(size);
    const int wash = marqueeWashAlpha(elapsed, animated);
    const double angle = marqueeRingAngle(elapsed, animated);
    if (!m_written || wash != m_wash || under != m_under) {
        writeFrame(wash, under, angle);
    } else if (angle != m_angle) {
        turnRing(angle);
    }
    // Onto a surface of the bands' own format Qt copies an image straight, on the calling thread;
    // the pixels over opaque black are opaque, as an opaque window's surface takes them.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const QImage::Format surface = target && target->devType() == QInternal::Image
        ? static_cast<const QImage*>(target)->format()
        : QImage::Format_Invalid;
    const QImage::Format format = qAlpha(under) == 255 && surface == QImage::Format_RGB32
        ? QImage::Format_RGB32
        : QImage::Format_ARGB32_Premultiplied;

    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : region) {
        for (const Band& band : m_bands) {
            skin::copyBandPart(painter, bandImage(band, format), band.rect, r & band.rect, surface == format);
        }
    }
    // Inside the band only the wash shows.
    const quint32 below = over(quint32(wash) * 0x01010101u, under);
    const QColor inside = QColor::fromRgba(qUnpremultiply(below));
    for (const QRect& r : region.subtracted(m_band)) {
        painter.setClipRect(r);
        painter.fillRect(r, inside);
    }
    painter.restore();
}

} // namespace vq::capture
