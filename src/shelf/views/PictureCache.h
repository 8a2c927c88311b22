#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace vq::shelf {

// The key of a cached picture: everything the picture shows, written one value after another.
class PictureKey {
public:
    PictureKey& operator<<(double value);
    PictureKey& operator<<(int value);
    PictureKey& operator<<(qint64 value);
    PictureKey& operator<<(bool value);
    PictureKey& operator<<(const QString& value);
    PictureKey& operator<<(const QRectF& value);
    PictureKey& operator<<(const QSizeF& value);
    PictureKey& operator<<(const QPointF& value);
    PictureKey& operator<<(const QPainterPath& value);
    template <typename T>
    PictureKey& operator<<(const std::optional<T>& value)
    {
        *this << value.has_value();
        if (value) {
            *this << *value;
        }
        return *this;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    void append(const void* data, qsizetype size);
    QByteArray m_bytes;
};

// A drawing kept as an image at the device's scale: while its key, its area and the scale stay
// the same, painting it again is one image blit instead of the paths, gradients, text and
// pictures it is made of. The area is snapped outward to whole device pixels so that the
// cached pixels land where the drawing would have put them.
class CachedPicture {
public:
    // Paints the picture of key covering area (painter coordinates); draw paints it afresh in
    // those coordinates when the cache does not hold it.
    void paint(QPainter& painter, const QRectF& area, const QByteArray& key,
               const std::function<void(QPainter&)>& draw);
    void clear();
    bool holds(const QByteArray& key) const { return !m_image.isNull() && key == m_key; }

private:
    QByteArray m_key;
    QRectF m_area;
    double m_scale = 0;
    QImage m_image;
};

struct PictureCacheStats {
    int hits = 0;
    int misses = 0;
};
// Counts of every cached picture of the shelf (cards, cord, handle, pill, rings), for tests.
PictureCacheStats pictureCacheStats();

} // namespace vq::shelf
