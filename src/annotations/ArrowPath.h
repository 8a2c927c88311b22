#pragma once

#include <QPainterPath>
#include <QPointF>

#include <optional>

namespace vq::annotations {

// The filled, tapered arrow outline from start to end for an image of width x height pixels: the
// shaft and head grow with the image's shorter side / 400 (clamped to 2.8...6) and the stroke
// scale (clamped to 0.4...3), limited by the arrow's length; the tail is rounded through start.
// None for an arrow shorter than 0.75 pixels or of no finite length. Fill it, never stroke it.
std::optional<QPainterPath> arrowPath(QPointF start, QPointF end, double width, double height, double strokeScale);

} // namespace vq::annotations
