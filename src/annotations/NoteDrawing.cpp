#include "annotations/NoteDrawing.h"

#include <QPainter>

#include <algorithm>

namespace vq {

namespace {

// QPainter's raster engine is exact for coordinates up to 32,767; bands keep them well inside.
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

} // namespace

void drawNotes(QPainter& painter, QSizeF imageSize, const QList<NoteAnnotation>& notes)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const NoteAnnotation& note : notes) {
        note.draw(painter, imageSize);
    }
    painter.restore();
}

void drawNotes(QImage& bitmap, const QList<NoteAnnotation>& notes)
{
    if (bitmap.isNull() || notes.isEmpty()) {
        return;
    }
    const QSizeF imageSize = bitmap.size();
    if (bitmap.height() <= kDirectLimit && bitmap.width() <= kDirectLimit) {
        QPainter painter(&bitmap);
        drawNotes(painter, imageSize, notes);
        return;
    }
    // Tall (or wide) images: paint band by band into views of the bitmap's rows, each note only
    // where it shows. The views share the bitmap's memory. Wide images keep one band of columns
    // per pass, which the row views cannot split; such widths exceed the bitmap factory's limit.
    for (int top = 0; top < bitmap.height(); top += kBandRows) {
        const int rows = std::min(kBandRows, bitmap.height() - top);
        const QRectF band(0, top, bitmap.width(), rows);
        QList<NoteAnnotation> visible;
        for (const NoteAnnotation& note : notes) {
            if (noteBounds(note, imageSize).intersects(band)) {
                visible.append(note);
            }
        }
        if (visible.isEmpty()) {
            continue;
        }
        QImage view(bitmap.scanLine(top), bitmap.width(), rows, bitmap.bytesPerLine(), bitmap.format());
        QPainter painter(&view);
        painter.translate(0, -top);
        drawNotes(painter, imageSize, visible);
    }
}

} // namespace vq
