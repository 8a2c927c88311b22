#pragma once

#include "annotations/NoteAnnotation.h"

#include <QImage>
#include <QList>

class QPainter;

namespace vq::annotations {

// Burns the notes into a bitmap the size of their image, over what it holds, in list order
// (later notes cover earlier ones), in the bitmap's pixels whatever its device pixel ratio (kept). Images taller or
// wider than the raster engine's device limit are drawn tile by tile.
void drawNotes(QImage& bitmap, const QList<NoteAnnotation>& notes);

// The same with a painter already in image pixels (origin top-left), for an image of imageSize;
// a painter on an image is taken in that image's pixels whatever its device pixel ratio.
void drawNotes(QPainter& painter, QSizeF imageSize, const QList<NoteAnnotation>& notes);

} // namespace vq::annotations
