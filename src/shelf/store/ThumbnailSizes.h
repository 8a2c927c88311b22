#pragma once

namespace vq::shelf::thumbnail {

// Card thumbnails: an image is tall when its height is greater than 1.9 times its width; a tall
// image shows a top strip 0.8 of its width high, at most 320 pixels wide; other images are
// bounded to 512 pixels on the longer side, and a tall poster is decoded at most 8192 high.
inline constexpr double kTallRatio = 1.9;
inline constexpr double kStripHeightFactor = 0.8;
inline constexpr int kTallWidth = 320;
inline constexpr int kSizeLimit = 512;
inline constexpr int kTallSideLimit = 8192;

} // namespace vq::shelf::thumbnail
