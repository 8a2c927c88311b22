#pragma once

#include "shelf/store/FilmRecord.h"

#include <QIODevice>
#include <QImage>
#include <QString>

namespace vq::shelf {

// How a card thumbnail is decoded from a record's poster file: the longest side to decode at
// (never enlarging the source), and whether only the top strip stays (very tall images).
struct PosterThumbnailPlan {
    int largestSide = 512;
    bool cropTop = false;
    bool operator==(const PosterThumbnailPlan&) const = default;
};

// Chosen from the record's stored size and kind.
PosterThumbnailPlan posterThumbnailPlan(const FilmRecord& record);
// The plan for an image of this upright size.
PosterThumbnailPlan imageThumbnailPlan(qint64 width, qint64 height);

// Decodes the whole poster file; null when it cannot be read, is no image, or is larger than
// the bitmap bounds (checked before any pixel is allocated). Callable from any thread.
QImage readPosterImage(const QString& path);
// The poster's pixel size read from its header only; invalid when it cannot be read.
QSize readPosterSize(const QString& path);
// size scaled so that its longer side is longestSide, the aspect kept (at least 1x1).
QSize fittedSize(QSize size, int longestSide);

// Decodes the poster file at the plan's size, cuts the top strip when asked, and returns an
// RGBA bitmap; null on any failure. Callable from any thread, so callers may run it off the
// main thread.
QImage readPosterThumbnail(const QString& path, PosterThumbnailPlan plan);
// The same from an open device (encoded image bytes of any readable format). A JPEG is decoded
// at a reduced scale, so this costs a fraction of a full decode.
QImage readPosterThumbnail(QIODevice* device, PosterThumbnailPlan plan);

} // namespace vq::shelf
