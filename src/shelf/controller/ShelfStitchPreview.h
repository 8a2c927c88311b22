#pragma once

#include "skin/toolbar/StitchBackgroundColor.h"
#include "stitching/StitchLayout.h"
#include "stitching/StitchStandIn.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QUuid>

#include <optional>

namespace vq::shelf {

// What a new stitch hands to the preview: the new record, the sources in stitch order with
// their aligned copies, the settings and where the sources' cards were (global, y-up). Handed
// over before the composition, it has no image or sources yet, only the stand-in.
struct ShelfStitchPreview {
    QUuid id;
    QImage image;
    QList<QImage> sources;
    QList<QImage> alignedSources;
    stitching::Direction direction = stitching::Direction::vertical;
    qint64 gap = 10;
    qint64 border = 0;
    skin::StitchBackgroundColor background = skin::StitchBackgroundColor::white();
    std::optional<QRectF> sourceRect;
    std::optional<stitching::StitchStandIn> standIn;
};

} // namespace vq::shelf
