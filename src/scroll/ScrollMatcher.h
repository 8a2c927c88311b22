#pragma once

#include "scroll/ScrollMatch.h"

#include <QImage>

#include <optional>

namespace vq::scroll {

// How far the content moved up from previous to next, with the fixed bars and the join row;
// nothing when it did not move, moved fewer than 4 rows, left fewer than 16 rows of overlap,
// or no offset can be trusted. Frames must be of one size, at least 48 x 96 pixels.
// Pure: reads only its two images; callable from any thread.
// Throws the bitmap factory's error ("图片过大或无法分配内存") for a frame it cannot sample.
std::optional<ScrollMatch> findScrollMatch(const QImage& previous, const QImage& next);

} // namespace vq::scroll
