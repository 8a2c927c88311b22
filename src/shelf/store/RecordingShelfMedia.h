#pragma once

#include <QDateTime>
#include <QImage>

namespace vq::shelf {

// The poster and facts of a video hung on the shelf.
struct RecordingShelfMedia {
    QImage poster; // near the start, at most 512 x 512 pixels, shown as the video is
    qint64 width = 1; // displayed size in pixels, after the stored rotation
    qint64 height = 1;
    double duration = 0; // seconds, finite, at least 0
    QDateTime creationDate; // the file's birth time, else the moment of the probe
};

} // namespace vq::shelf
