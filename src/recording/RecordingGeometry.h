#pragma once

#include "recording/RecordingQuality.h"

#include <QRectF>
#include <QSizeF>

namespace vq::recording {

// The recorded rectangle (points, display coordinates, top-left origin), its size in pixels and
// the encoded frame size (even, at least 2, never larger than the pixels).
struct RecordingGeometry {
    QRectF rect;
    QSizeF pixelSize;
    QSizeF outputSize;
};

// Clips the requested rectangle to the display and fits it into the preset's bounds without
// enlarging. Throws PirkError when less than 32 x 32 points remain or the scale is not positive.
RecordingGeometry makeRecordingGeometry(const QRectF& requested, const QSizeF& displaySize, double backingScale,
                                        RecordingQuality quality);

} // namespace vq::recording
