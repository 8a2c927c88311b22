/*
 * Looks a note up in one shared list by its look, image size and pixel format, and on a miss draws
 * its shapes into a transparent image cropped to the pixels they touch. The new image joins the
 * end of the list, and the oldest ones leave from the front until both limits hold. The byte total
 * is kept beside the list, so code that adds or removes entries must change the two together.
 */
#include "annotations/NoteImageCache.h"

#include "foundation/MemoryRelief.h"

#include <QPainter>

#include <cmath>
#include <deque>

namespace vq::annotations {

namespace {

struct Entry {
    NoteAnnotation note; // id cleared: two notes that look alike share one image
    QSizeF imageSize;
    QImage::Format format;
    NoteImageCache::Drawn drawn;
};

struct Cache {
    std::deque<Entry> entries; // oldest first
    qint64 bytes = 0;
    bool reliefRegistered = false;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

// The whole pixels a note touches: the body and leader with a margin for antialiasing.
QRect noteArea(const NoteAnnotation& note, QSizeF imageSize)
{
    QRectF bounds = note.bodyRect(imageSize);
    if (const auto leader = note.leaderPath(imageSize)) {
        bounds = bounds.united(leader->boundingRect());
    }
    bounds.adjust(-2, -2, 2, 2);
    // The second corner of this QRect is inclusive, hence the minus one. Bounds from 8.3 to 22.2
    // give left 8 and right 22, which is 15 pixels wide.
    const int left = int(std::floor(bounds.left()));
    const int top = int(std::floor(bounds.top()));
    return QRect(QPoint(left, top), QPoint(int(std::ceil(bounds.right())) - 1, int(std::ceil(bounds.bottom())) - 1))
        .intersected(QRect(QPoint(0, 0), imageSize.toSize()));
}

} // namespace

NoteImageCache::Drawn NoteImageCache::drawn(const NoteAnnotation& note, QSizeF imageSize, QImage::Format format)
{
    NoteAnnotation key = note;
    key.id = QUuid();

    Cache& c = cache();
    for (const Entry& entry : c.entries) {
        if (entry.format == format && entry.imageSize == imageSize && entry.note == key) {
            return entry.drawn;
        }
    }
    if (!c.reliefRegistered) {
        c.reliefRegistered = true;
        foundation::addMemoryReliefHandler(foundation::MemoryReliefStage::noteLayouts, [] { clear(); });
    }

    const QRect area = noteArea(note, imageSize);
    const qint64 bytes = qint64(area.width()) * area.height() * 4;
    // A quarter of the budget is 16 MiB, so a 2048 by 2048 area still just fits. Since no single
    // image exceeds that, the eviction below cannot reach the entry just added.
    if (area.isEmpty() || bytes > byteBudget / 4) {
        return {area.topLeft(), QImage()};
    }
    QImage image(area.size(), format);
    if (image.isNull()) {
        return {area.topLeft(), QImage()};
    }
    image.fill(Qt::transparent);
    {
        // Whole-pixel offset: the note's fractional position is drawn as it would be in place.
        QPainter painter(&image);
        painter.translate(-area.left(), -area.top());
        note.drawShapes(painter, imageSize);
    }
    Drawn made{area.topLeft(), image};
    c.entries.push_back({key, imageSize, format, made});
    c.bytes += bytes;
    while (!c.entries.empty() && (int(c.entries.size()) > capacity || c.bytes > byteBudget)) {
        const QImage& oldest = c.entries.front().drawn.image;
        // Must be the same sum that was added for the image, or the total drifts.
        c.bytes -= qint64(oldest.width()) * oldest.height() * 4;
        c.entries.pop_front();
    }
    return made;
}

int NoteImageCache::count()
{
    return int(cache().entries.size());
}

void NoteImageCache::clear()
{
    cache().entries.clear();
    cache().bytes = 0;
}

} // namespace vq::annotations
