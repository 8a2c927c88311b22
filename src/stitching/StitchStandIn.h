#pragma once

#include "skin/toolbar/StitchBackgroundColor.h"
#include "stitching/StitchLayout.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>

namespace vq::stitching {

// What a stitch looks like before its sources are read: the layout of their sizes, drawn small
// from small pictures of them (the shelf cards' thumbnails), so a window can show the stitch at
// once while the full composition runs elsewhere.
struct StitchStandIn {
    QImage picture; // the whole stitch, at most longestSide pixels on its longer side
    QSize size; // the composed image's pixel size
    QList<QRectF> itemFrames; // image pixels, top left, as the composition will place the items
};

// pictures[i] (any size; a null one leaves its frame a neutral grey) is drawn into the frame the
// layout gives sizes[i], on the background. Throws PirkError with the user-facing message when
// the layout fails or the result would be too large to compose.
StitchStandIn stitchStandIn(const QList<QSize>& sizes, const QList<QImage>& pictures, Direction direction, qint64 gap,
                            qint64 border, const skin::StitchBackgroundColor& background, int longestSide = 1600);

} // namespace vq::stitching
