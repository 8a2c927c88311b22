#pragma once

#include "shelf/store/FilePosterOutput.h"
#include "shelf/store/RecordingShelfMedia.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace vq::shelf {

// What a source becomes before it is added to the store.
struct ResolvedShelfImport {
    enum class Kind { image, video, file };
    Kind kind = Kind::image;
    QImage image; // image
    QImage thumbnail; // image: the card's picture (makeShelfThumbnail of image)
    // image file: its bytes when they are an upright PNG, which the store keeps as the poster
    // without reading the file again or encoding the image
    QByteArray uprightPng;
    // image file read for its card alone (image still null): its bytes and the upright size
    // their full decode gives
    QByteArray undecoded;
    QSize imageSize;
    std::optional<QString> path; // the normalised file path (none for bytes and web images)
    RecordingShelfMedia media; // video
    poster::Output poster; // file
    bool isDirectory = false; // file: kept by reference in the store
};

} // namespace vq::shelf
