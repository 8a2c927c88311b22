#pragma once

#include "skin/toolbar/StitchBackgroundColor.h"
#include "stitching/StitchLayout.h"

#include <QImage>
#include <QList>
#include <QRectF>

namespace vq::stitching {

// The sources resampled once to the sizes the layout gives them for direction (gap and border
// 0), so that every later composition draws them 1:1. An image that already has its size, or
// that cannot be laid out or resampled, comes back unchanged. Never throws.
QList<QImage> alignStitchSources(const QList<QImage>& images, Direction direction);

struct StitchRendering {
    QImage image;
    QList<QRectF> itemFrames; // image pixels, top left; where each item is drawn in image
    // Per item, where it was copied into image 1:1 from an opaque aligned image: its pixels as
    // they lie in image, read-only, sharing image's memory and keeping it alive while they live.
    // A null image for every other item.
    QList<QImage> itemViews;
};

// Composes images (in this order) with the gap, border and background. aligned is used when it
// matches the plan item for item (else the images are scaled while drawing). Every item's
// pixels lie exactly in its frame. Throws PirkError with the user-facing message.
StitchRendering renderStitchImage(const QList<QImage>& images, const QList<QImage>& aligned, Direction direction,
                                  qint64 gap, qint64 border, const skin::StitchBackgroundColor& background);

// Lets a composed stitch stand in for its own sources: every aligned image that has a view
// (renderStitchImage's itemViews of the same images) becomes that view, and so does its source
// when the two were one image (alignment left it as it was). Whoever keeps the lists and the
// result then holds those pixels once, in the result, and the sources' own memory can go.
// Nothing changes when the lists do not match in length.
void adoptStitchItemViews(QList<QImage>& images, QList<QImage>& aligned, const QList<QImage>& views);

} // namespace vq::stitching
