#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace vq::shelf {

// What opening an image card hands the shell. Either the image is at hand (an edit not yet
// written), or its file is still to be decoded, off the main thread: then size is the full
// image's (read from the file's header) and reduced the card's picture, to show over the whole
// image until the decode ends (null when the card has none that covers the whole image).
struct ShelfOpening {
    QImage image;
    QString path;
    QSize size;
    QImage reduced;

    bool decoded() const { return !image.isNull(); }
};

} // namespace vq::shelf
