#pragma once

#include "skin/toolbar/StitchBackgroundColor.h"
#include "stitching/ShelfImageStitcher.h"

#include <QImage>
#include <QList>
#include <QRectF>

namespace vq {

// The sources resampled once to the sizes the layout gives them for direction (gap and border
// 0), so that every later composition draws them 1:1. An image that already has its size, or
// that cannot be laid out or resampled, comes back unchanged. Never throws.
QList<QImage> alignStitchSources(const QList<QImage>& images, ShelfImageStitcher::Direction direction);

struct StitchRendering {
    QImage image;
    QList<QRectF> itemFrames;  // image pixels, top left; where each item is drawn in image
};

// Composes images (in this order) with the gap, border and background. aligned is used when it
// matches the plan item for item (else the images are scaled while drawing). Every item's
// pixels lie exactly in its frame. Throws PirkError with the user-facing message.
StitchRendering renderStitchImage(const QList<QImage>& images, const QList<QImage>& aligned,
                                  ShelfImageStitcher::Direction direction, qint64 gap, qint64 border,
                                  const StitchBackgroundColor& background);

} // namespace vq
