#pragma once

#include <QImage>
#include <QUuid>

#include <optional>

namespace vq::app {

// What an editor opened for a shelf item remembers of it, to tell the shelf which revision an
// edited image is: the image shown at open is the revision at open again, the image last saved
// is the revision it was saved at, the original is unedited (0), anything else is new (none:
// the store counts on). Images are compared by identity, not by content.
struct FilmBinding {
    QUuid id;
    QImage displayedAtOpen;
    qint64 revisionAtOpen = 0;
    QImage original;
    std::optional<QImage> savedImage;
    qint64 savedRevision = 0;

    std::optional<qint64> revisionFor(const QImage& image) const;
};

} // namespace vq::app
