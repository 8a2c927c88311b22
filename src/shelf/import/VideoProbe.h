#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

namespace vq {

// The poster and facts of a video hung on the shelf.
struct RecordingShelfMedia {
    QImage poster;          // near the start, at most 512 x 512 pixels, shown as the video is
    qint64 width = 1;       // displayed size in pixels, after the stored rotation
    qint64 height = 1;
    double duration = 0;    // seconds, finite, at least 0
    QDateTime creationDate;  // the file's birth time, else the moment of the probe
};

inline constexpr int kVideoPosterMaxSide = 512;

// When the poster is taken: 5 % into the video, within 0 to 0.15 seconds.
double videoPosterTime(double durationSeconds);

// Reads a video file with FFmpeg: only the "file" protocol and the usual container formats, a
// bounded probe, so a crafted file can neither fetch nor open anything else. Throws PirkError
// ("视频没有可读取的画面轨道" without a picture track; FFmpeg's own text otherwise). Any thread.
RecordingShelfMedia probeShelfVideo(const QString& path);

} // namespace vq
