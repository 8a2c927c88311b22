#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace vq {

enum class WatermarkPosition : quint8 { topLeft, topRight, bottomLeft, bottomRight, center, tiled };

// An applied watermark as the editing state keeps it; the watermark unit draws it.
struct WatermarkMark {
    QImage logo;             // null for a text watermark
    QString text;
    QColor color;
    double scale = 1.0;
    WatermarkPosition position = WatermarkPosition::bottomRight;
    double marginRatio = 0.04;
    double marginYRatio = 0.04;

    bool operator==(const WatermarkMark& other) const
    {
        return logo.cacheKey() == other.logo.cacheKey() && text == other.text && color == other.color
            && scale == other.scale && position == other.position && marginRatio == other.marginRatio
            && marginYRatio == other.marginYRatio;
    }
};

} // namespace vq
