#include "recording/ui/RecordingFrameRaster.h"

#include "foundation/ByteMul.h"
#include "skin/EdgeBands.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vq::recording {

namespace {

using foundation::byteMul;

constexpr int kTableSize = skin::kGradientTableSize;

QPen ringPen(const QBrush& brush, double width, bool dashed)
{
    QPen pen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (dashed) {
        // 8 on, 6 off; Qt's dashes are in units of the pen width.
        pen.setDashPattern({8.0 / width, 6.0 / width});
    }
    return pen;
}

} // namespace

RecordingFrameRaster::RecordingFrameRaster(const RecordingFrameStyle& style, QSize viewSize, double pixelRatio,
                                           double margin)
    : m_ratio(pixelRatio), m_viewSize(viewSize)
{
    fillGradientTable(style.ringOpacity);
    drawBands(style, margin);
}

void RecordingFrameRaster::fillGradientTable(double opacity)
{
    const QList<QColor>& colors = skin::brandGradientColors();
    const QList<double>& locations = skin::brandGradientLocations();
    QGradientStops stops;
    for (qsizetype i = 0; i < colors.size() && i < locations.size(); ++i) {
        stops.append({locations[i], colors[i]});
    }
    m_colors = skin::gradientTable(stops, opacity);
    m_oneAlpha =
        std::all_of(m_colors.begin(), m_colors.end(), [&](quint32 c) { return qAlpha(c) == qAlpha(m_colors.front()); });
}

void RecordingFrameRaster::drawBands(const RecordingFrameStyle& style, double margin)
{
    const int width = int(std::ceil(m_viewSize.width() * m_ratio));
    const int height = int(std::ceil(m_viewSize.height() * m_ratio));
    if (width <= 0 || height <= 0) {
        return;
    }
    // Every point of a rounded rectangle lies within its corner radius of a side; the dark line is
    // the wider pen, and antialiasing reaches a pixel further.
    double reach = style.inset + style.cornerRadius + (style.strokeWidth + 0.9) / 2 + 1;
    if (margin > 0) {
        reach = std::min(reach, margin);
    }
    for (const QRect& rect : skin::edgeBandRects(QSize(width, height), int(std::ceil(reach * m_ratio)))) {
        m_bands.push_back({rect, {}});
    }

    std::size_t total = 0;
    for (const Band& band : m_bands) {
        total += std::size_t(band.rect.width()) * std::size_t(band.rect.height());
    }
    m_pixels.assign(total, 0);

    const QPainterPath path = skin::continuousRoundedRectPath(style.ringRect, style.cornerRadius);
    const QRect view(QPoint(0, 0), m_viewSize);
    // Around an area the rounded corners would reach into the area's corners: it is never drawn on.
    const int m = int(margin);
    const QRegion clip = QRegion(view).subtracted(QRegion(view.adjusted(m, m, -m, -m)));
    const QPointF centre = style.ringRect.center();
    QImage coverage;
    std::size_t offset = 0;
    for (Band& band : m_bands) {
        const int w = band.rect.width();
        const int h = band.rect.height();
        band.image = QImage(reinterpret_cast<uchar*>(m_pixels.data() + offset), w, h, w * 4,
                            QImage::Format_ARGB32_Premultiplied);
        coverage = QImage(band.rect.size(), QImage::Format_ARGB32_Premultiplied);
        coverage.fill(Qt::transparent);
        const auto stroke = [&](QImage& image, const QPen& pen) {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-QPointF(band.rect.topLeft()));
            painter.scale(m_ratio, m_ratio);
            if (margin > 0) {
                painter.setClipRegion(clip);
            }
            painter.strokePath(path, pen);
        };
        stroke(band.image,
               ringPen(QColor::fromRgbF(0, 0, 0, float(style.contrastAlpha)), style.strokeWidth + 0.9, style.dashed));
        // The ring in opaque white: its alpha is the ring's coverage, whatever the colours.
        stroke(coverage, ringPen(Qt::white, style.strokeWidth, style.dashed));

        const quint32* under = m_pixels.data() + offset;
        const auto* cover = reinterpret_cast<const quint32*>(coverage.constBits());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int i = y * w + x;
                const int alpha = qAlpha(cover[i]);
                if (alpha == 0) {
                    continue;
                }
                // Where Qt's conical gradient looks its colour up for the pixel's centre.
                const double rx = (band.rect.x() + x + 0.5) / m_ratio - centre.x();
                const double ry = (band.rect.y() + y + 0.5) / m_ratio - centre.y();
                const double position = (1 - std::atan2(ry, rx) / (2 * M_PI)) * (kTableSize - 1);
                quint32 below = under[i];
                if (m_oneAlpha) {
                    // The ring's alpha at the pixel is the same at every turn, and so is what it leaves
                    // of the line.
                    below = byteMul(below, 255 - qAlpha(byteMul(m_colors.front(), quint32(alpha))));
                }
                (alpha == 255 ? m_inner : m_edge)
                    .push_back({quint32(offset + std::size_t(i)), below, qint32(std::lround(position * 65536)),
                                quint32(alpha)});
            }
        }
        m_region += QRectF(QRectF(band.rect).topLeft() / m_ratio, QRectF(band.rect).size() / m_ratio).toAlignedRect();
        offset += std::size_t(w) * std::size_t(h);
    }
}

void RecordingFrameRaster::turnTo(double degrees)
{
    if (m_turned && degrees == m_degrees) {
        return;
    }
    m_degrees = degrees;
    m_turned = true;
    quint32* pixels = m_pixels.data();
    const quint32* colors = m_colors.data();
    const auto shift = qint32(std::lround((degrees / 360 * (kTableSize - 1) + 0.5) * 65536));
    // As Qt rounds a position onto its table: towards zero, and past either end round again (one
    // turn spans all entries but one).
    const auto entry = [shift](const RingPixel& p) {
        const qint32 at = p.position + shift;
        return (at >= 0 ? at >> 16 : -(-at >> 16)) & (kTableSize - 1);
    };
    if (m_oneAlpha) {
        for (const RingPixel& p : m_inner) {
            pixels[p.index] = colors[entry(p)] + p.under;
        }
        for (const RingPixel& p : m_edge) {
            pixels[p.index] = byteMul(colors[entry(p)], p.coverage) + p.under;
        }
        return;
    }
    for (const auto* ring : {&m_inner, &m_edge}) {
        for (const RingPixel& p : *ring) {
            const quint32 c = byteMul(colors[entry(p)], p.coverage);
            pixels[p.index] = c + byteMul(p.under, 255 - qAlpha(c));
        }
    }
}

void RecordingFrameRaster::paint(QPainter& painter, const QRegion& region) const
{
    // A translucent window's backing store has the bands' own format.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const bool straight = target && target->devType() == QInternal::Image
        && static_cast<const QImage*>(target)->format() == QImage::Format_ARGB32_Premultiplied;
    painter.save();
    // In device pixels, copied as they are rather than blended.
    painter.setWorldTransform(QTransform::fromScale(1 / m_ratio, 1 / m_ratio));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : region) {
        const QRect device = QRectF(QPointF(r.topLeft()) * m_ratio, QSizeF(r.size()) * m_ratio).toAlignedRect();
        for (const Band& band : m_bands) {
            skin::copyBandPart(painter, band.image, band.rect, device & band.rect, straight);
        }
    }
    painter.restore();
}

} // namespace vq::recording
