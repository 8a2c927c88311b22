/*
 * Keeps a drawing as an image and repaints from it until something it depends on changes. Callers
 * write what the picture shows into a PictureKey and pass its bytes to CachedPicture::paint, which
 * compares key, snapped area and scale with those of its stored image. The hit and miss counts are
 * shared by all cached pictures.
 */
#include "shelf/views/PictureCache.h"

#include "shelf/views/ShelfPaint.h"

#include <QPainter>

#include <cmath>
#include <cstring>

namespace vq::shelf {
namespace {

PictureCacheStats& counters()
{
    static PictureCacheStats stats;
    return stats;
}

} // namespace

void PictureKey::append(const void* data, qsizetype size)
{
    m_bytes.append(static_cast<const char*>(data), size);
}

PictureKey& PictureKey::operator<<(double value)
{
    append(&value, sizeof value);
    return *this;
}

PictureKey& PictureKey::operator<<(int value)
{
    append(&value, sizeof value);
    return *this;
}

PictureKey& PictureKey::operator<<(qint64 value)
{
    append(&value, sizeof value);
    return *this;
}

PictureKey& PictureKey::operator<<(bool value)
{
    const char byte = value ? 1 : 0;
    append(&byte, 1);
    return *this;
}

// The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a", "bc"
// give different keys.
PictureKey& PictureKey::operator<<(const QString& value)
{
    *this << qint64(value.size());
    append(value.constData(), value.size() * qsizetype(sizeof(QChar)));
    return *this;
}

PictureKey& PictureKey::operator<<(const QRectF& value)
{
    return *this << value.x() << value.y() << value.width() << value.height();
}

PictureKey& PictureKey::operator<<(const QSizeF& value)
{
    return *this << value.width() << value.height();
}

PictureKey& PictureKey::operator<<(const QPointF& value)
{
    return *this << value.x() << value.y();
}

// The fill rule is part of the key because the same outline can fill differently under another
// rule.
PictureKey& PictureKey::operator<<(const QPainterPath& value)
{
    *this << int(value.fillRule()) << int(value.elementCount());
    for (int i = 0; i < value.elementCount(); ++i) {
        const QPainterPath::Element e = value.elementAt(i);
        *this << int(e.type) << e.x << e.y;
    }
    return *this;
}

void CachedPicture::paint(QPainter& painter, const QRectF& area, const QByteArray& key,
                          const std::function<void(QPainter&)>& draw)
{
    if (area.isEmpty()) {
        return;
    }
    const double scale = paintScale(painter);
    // Whole device pixels around the area, so the blit puts every pixel where drawing would.
    const QRectF snapped(QPointF(std::floor(area.left() * scale), std::floor(area.top() * scale)) / scale,
                         QPointF(std::ceil(area.right() * scale), std::ceil(area.bottom() * scale)) / scale);
    if (m_image.isNull() || key != m_key || snapped != m_area || scale != m_scale) {
        ++counters().misses;
        m_key = key;
        m_area = snapped;
        m_scale = scale;
        // The products are whole numbers but for floating-point error; rounding keeps a cast from
        // dropping a pixel.
        m_image = QImage(QSize(int(std::lround(snapped.width() * scale)), int(std::lround(snapped.height() * scale))),
                         QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(scale);
        m_image.fill(Qt::transparent);
        QPainter p(&m_image);
        // Lets draw use the caller's coordinates although the image begins at the area's corner.
        p.translate(-snapped.topLeft());
        draw(p);
    } else {
        ++counters().hits;
    }
    painter.save();
    // A card turned by the wind or a gesture takes its picture along, smoothly resampled.
    if (!painter.transform().isIdentity() && painter.transform().type() > QTransform::TxTranslate) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    painter.drawImage(m_area.topLeft(), m_image);
    painter.restore();
}

// The null image alone forces the next paint to draw afresh, so area and scale can stay as they
// are.
void CachedPicture::clear()
{
    m_image = QImage();
    m_key.clear();
}

PictureCacheStats pictureCacheStats()
{
    return counters();
}

} // namespace vq::shelf
