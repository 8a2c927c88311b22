#pragma once

#include "annotations/NoteAnnotation.h"

#include <QImage>
#include <QPoint>
#include <QSizeF>

namespace vq::annotations {

// The shapes of notes (leader, bubble, outline) drawn once each into an image of their own, so
// that re-rendering a picture whose notes did not change only composites them; the text is
// drawn in place over them (its antialiasing depends on the pixels below). Keyed by everything
// that shapes the note (not the id), the size of
// the image the note is on and the pixel format. First in first out, at most `capacity` images
// and `byteBudget` bytes. Main thread only, like the layout cache; memory relief empties it.
class NoteImageCache {
public:
    struct Drawn {
        QPoint topLeft; // where the image goes, in image pixels
        QImage image; // premultiplied; null when the note is too large to keep
    };

    // The note's shapes as drawn on an image of imageSize in the given premultiplied 32-bit format.
    static Drawn drawn(const NoteAnnotation& note, QSizeF imageSize, QImage::Format format);

    static constexpr int capacity = 64;
    static constexpr qint64 byteBudget = qint64(64) << 20;
    static int count();
    static void clear();
};

} // namespace vq::annotations
