#pragma once

#include "annotations/NoteAnnotation.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>

class QPainter;

namespace vq::annotations {

// What a note overlay shows: vector shapes under the notes, or, in masks-only mode, the
// pre-rendered pieces of the smart masks.
struct NotePresentation {
    // A piece of the image (such as a mosaic block grid) drawn whole into rect, image pixels.
    struct Patch {
        QRectF rect;
        QImage image;
    };
    // A vector annotation drawn by its owner with the painter in image pixels, given the image's
    // size (the editor wraps its shapes as these).
    using Shape = std::function<void(QPainter&, QSizeF imageSize)>;

    QList<NoteAnnotation> notes; // bottom to top
    QSizeF imageSize;
    QList<Patch> patches;
    QList<Shape> shapes;

    // Shapes in order, then notes in order (notes always above shapes).
    void draw(QPainter& painter, QSizeF imageSize) const;
    // The patches copied in without interpolation, so pixel blocks keep hard edges at any zoom.
    void drawPatches(QPainter& painter) const;
};

} // namespace vq::annotations
