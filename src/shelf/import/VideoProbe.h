#pragma once

#include "shelf/store/RecordingShelfMedia.h"

#include <QString>

namespace vq::shelf {

inline constexpr int kVideoPosterMaxSide = 512;

// When the poster is taken: 5 % into the video, within 0 to 0.15 seconds.
double videoPosterTime(double durationSeconds);

// Reads a video file with FFmpeg: only the "file" protocol and the usual container formats, a
// bounded probe, so a crafted file can neither fetch nor open anything else. Throws PirkError
// ("视频没有可读取的画面轨道" without a picture track; FFmpeg's own text otherwise). Any thread.
RecordingShelfMedia probeShelfVideo(const QString& path);

} // namespace vq::shelf
