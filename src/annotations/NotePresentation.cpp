/*
 * Replays a presentation onto a painter that already works in image pixels, either as shapes and
 * notes or as mask patches.
 */
#include "annotations/NotePresentation.h"

#include <QPainter>

namespace vq::annotations {

void NotePresentation::draw(QPainter& painter, QSizeF size) const
{
    for (const Shape& shape : shapes) {
        if (shape) {
            // Shapes are arbitrary callbacks, so whatever painter state one changes is undone
            // before the next draws.
            painter.save();
            shape(painter, size);
            painter.restore();
        }
    }
    for (const NoteAnnotation& note : notes) {
        note.draw(painter, size);
    }
}

void NotePresentation::drawPatches(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source replaces the pixels beneath, alpha included, instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(1.0);
    for (const Patch& patch : patches) {
        if (!patch.image.isNull()) {
            painter.drawImage(patch.rect, patch.image);
        }
    }
    painter.restore();
}

} // namespace vq::annotations
