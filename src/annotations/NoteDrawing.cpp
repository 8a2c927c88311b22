#include "annotations/NoteDrawing.h"

#include "annotations/ImagePixels.h"
#include "annotations/NoteImageCache.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>

#include <algorithm>

namespace vq::annotations {

namespace {

// QPainter's raster engine handles devices up to 32,767 pixels a side; tiles keep well inside.
constexpr int kDirectLimit = 16384;
constexpr int kBandRows = 8192;

QRectF noteBounds(const NoteAnnotation& note, QSizeF imageSize)
{
    QRectF bounds = note.bodyRect(imageSize);
    if (const auto leader = note.leaderPath(imageSize)) {
        bounds = bounds.united(leader->boundingRect());
    }
    return bounds.adjusted(-2, -2, 2, 2);
}

// The note images are the main thread's; they blend straight onto premultiplied 32-bit pixels.
bool usesNoteImages(const QImage& bitmap)
{
    const bool mainThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    return mainThread
        && (bitmap.format() == QImage::Format_ARGB32_Premultiplied
            || bitmap.format() == QImage::Format_RGBA8888_Premultiplied);
}

} // namespace

void drawNotes(QPainter& painter, QSizeF imageSize, const QList<NoteAnnotation>& notes)
{
    painter.save();
    paintInImagePixels(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const NoteAnnotation& note : notes) {
        note.draw(painter, imageSize);
    }
    painter.restore();
}

namespace {

// The bitmap's device pixel ratio is 1 here.
void drawNotesInPixels(QImage& bitmap, const QList<NoteAnnotation>& notes)
{
    const QSizeF imageSize = bitmap.size();
    if ((bitmap.height() <= kDirectLimit && bitmap.width() <= kDirectLimit) || bitmap.depth() % 8 != 0) {
        QPainter painter(&bitmap);
        if (!usesNoteImages(bitmap)) {
            drawNotes(painter, imageSize, notes);
            return;
        }
        // Each note's shapes are composited from their cached drawing: a re-render after one
        // change draws only the shapes of the note that changed.
        for (const NoteAnnotation& note : notes) {
            const NoteImageCache::Drawn drawn = NoteImageCache::drawn(note, imageSize, bitmap.format());
            if (drawn.image.isNull()) {
                note.drawShapes(painter, imageSize);
            } else {
                painter.drawImage(drawn.topLeft, drawn.image);
            }
            note.drawText(painter, imageSize);
        }
        return;
    }
    // The raster engine clips its device to 32,767 pixels a side: larger images are painted tile
    // by tile through views that share the bitmap's memory, each note only where it shows.
    // Coordinates far outside a tile are clipped by the engine.
    const int bytesPerPixel = bitmap.depth() / 8;
    for (int top = 0; top < bitmap.height(); top += kBandRows) {
        for (int left = 0; left < bitmap.width(); left += kBandRows) {
            const int rows = std::min(kBandRows, bitmap.height() - top);
            const int columns = std::min(kBandRows, bitmap.width() - left);
            const QRectF tile(left, top, columns, rows);
            QList<NoteAnnotation> visible;
            for (const NoteAnnotation& note : notes) {
                if (noteBounds(note, imageSize).intersects(tile)) {
                    visible.append(note);
                }
            }
            if (visible.isEmpty()) {
                continue;
            }
            QImage view(bitmap.scanLine(top) + qsizetype(left) * bytesPerPixel, columns, rows, bitmap.bytesPerLine(),
                        bitmap.format());
            QPainter painter(&view);
            painter.translate(-left, -top);
            drawNotes(painter, imageSize, visible);
        }
    }
}

} // namespace

void drawNotes(QImage& bitmap, const QList<NoteAnnotation>& notes)
{
    if (bitmap.isNull() || notes.isEmpty()) {
        return;
    }
    // Notes are placed in image pixels, whatever ratio the image carries for its display.
    const qreal ratio = bitmap.devicePixelRatio();
    bitmap.setDevicePixelRatio(1);
    drawNotesInPixels(bitmap, notes);
    bitmap.setDevicePixelRatio(ratio);
}

} // namespace vq::annotations
