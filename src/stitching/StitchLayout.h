#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace vq::stitching {

// Top to bottom, or left to right.
enum class Direction : quint8 { vertical = 0, horizontal = 1 };

QString directionName(Direction direction);
std::optional<Direction> directionFromName(const QString& name);

inline constexpr qint64 kMaxGap = 80;
inline constexpr qint64 kMaxBorder = 120;
// The output's length along the direction is held to these (horizontal, vertical).
inline constexpr qint64 kHorizontalLengthLimit = 16'000;
inline constexpr qint64 kVerticalLengthLimit = 20'000;

struct PixelSize {
    qint64 width = 0;
    qint64 height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Where every item goes, in input order. Frames have the origin at the canvas's top left.
struct LayoutPlan {
    QList<PixelSize> sizes;
    qint64 contentWidth = 0;
    qint64 contentHeight = 0;
    qint64 gap = 0;
    qint64 border = 0;
    qint64 canvasWidth = 0;
    qint64 canvasHeight = 0;
    QList<QRectF> itemFrames;
};

// The items are made equally thick across the direction when their thickness differs by more
// than 2 pixels (the median, within bounds), then laid out with the gap between them and the
// border around; a result longer than the limit is scaled down whole. Gap and border are
// clamped (0…80, 0…120). Throws PirkError for fewer than 2 sizes or a side below 1.
LayoutPlan layoutPlan(const QList<QSizeF>& sizes, Direction direction, qint64 gap, qint64 border);

} // namespace vq::stitching
