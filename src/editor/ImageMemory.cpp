#include "editor/ImageMemory.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"

#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <vector>

namespace vq {

void keepImageMemoryForReuse()
{
    // Bitmaps up to 64 MiB (a 4K screenshot is 33 MB) come from the heap, and up to 256 MiB of
    // free heap stay mapped between renders.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // Every thread allocates from the one main arena. malloc_trim gives back only the main arena's
    // unused top; under the threshold above, a thread arena's top (a freed 4K frame of 33 MB, say)
    // would stay resident for good. Small allocations still go through each thread's own cache.
    mallopt(M_ARENA_MAX, 1);
}

namespace {

struct Block {
    uchar* data = nullptr;
    size_t bytes = 0;
};

struct Recycler {
    std::mutex lock;
    int holders = 0;
    std::vector<Block> kept;
    int preparing = 0;  // blocks being made ready on the pool
};

// Never destroyed: an image may give its memory back while the program exits.
Recycler& recycler()
{
    static auto* shared = new Recycler;
    return *shared;
}

void giveBack(void* info)
{
    auto* block = static_cast<Block*>(info);
    Recycler& r = recycler();
    {
        std::lock_guard lock(r.lock);
        if (r.holders > 0 && int(r.kept.size()) < BitmapRecycling::kKept) {
            r.kept.push_back(*block);
            delete block;
            return;
        }
    }
    std::free(block->data);
    delete block;
}

// A kept block of bytes, taken off the list, or none.
Block takeKept(size_t bytes)
{
    Recycler& r = recycler();
    std::lock_guard lock(r.lock);
    for (auto it = r.kept.begin(); it != r.kept.end(); ++it) {
        if (it->bytes == bytes) {
            const Block block = *it;
            r.kept.erase(it);
            return block;
        }
    }
    return {};
}

} // namespace

void BitmapRecycling::begin()
{
    std::lock_guard lock(recycler().lock);
    ++recycler().holders;
}

void BitmapRecycling::end()
{
    std::vector<Block> released;
    {
        std::lock_guard lock(recycler().lock);
        Recycler& r = recycler();
        if (r.holders > 0 && --r.holders == 0) {
            released.swap(r.kept);
        }
    }
    for (const Block& block : released) {
        std::free(block.data);
    }
}

int BitmapRecycling::kept()
{
    std::lock_guard lock(recycler().lock);
    return int(recycler().kept.size());
}

void BitmapRecycling::prepare(QSize size, int blocks)
{
    if (!isBitmapSizeAllowed(size.width(), size.height())) {
        return;
    }
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    if (qsizetype(bytes) < kSmallestRecycled || qsizetype(bytes) > kLargestRecycled) {
        return;
    }
    int starting = 0;
    {
        Recycler& r = recycler();
        std::lock_guard lock(r.lock);
        if (r.holders == 0) {
            return;
        }
        const auto same = std::count_if(r.kept.begin(), r.kept.end(), [&](const Block& b) { return b.bytes == bytes; });
        starting = std::min(blocks - int(same) - r.preparing, kKept - int(r.kept.size()) - r.preparing);
        if (starting <= 0) {
            return;
        }
        r.preparing += starting;
    }
    for (int i = 0; i < starting; ++i) {
        QThreadPool::globalInstance()->start([bytes] {
            // Writing every page once is what takes the time; it happens here, off the main
            // thread. (A volatile write per page: a compiler turns malloc and memset to zero
            // into calloc, which leaves fresh pages untouched.)
            auto* data = static_cast<uchar*>(std::malloc(bytes));
            if (data) {
                volatile uchar* page = data;
                for (size_t at = 0; at < bytes; at += 4096) {
                    page[at] = 0;
                }
            }
            {
                std::lock_guard lock(recycler().lock);
                --recycler().preparing;
            }
            if (data) {
                giveBack(new Block{data, bytes});  // kept, or freed when recycling ended meanwhile
            }
        });
    }
}

QImage BitmapRecycling::copyOf(const QImage& image)
{
    const qsizetype bytes = qsizetype(image.width()) * image.height() * 4;
    if (image.isNull() || bytes < kSmallestRecycled || bytes > kLargestRecycled
        || !isBitmapSizeAllowed(image.width(), image.height())) {
        return makeRGBABitmapContext(image);
    }
    Block block = takeKept(size_t(bytes));
    if (!block.data) {
        block = {static_cast<uchar*>(std::malloc(size_t(bytes))), size_t(bytes)};
        if (!block.data) {
            throw PirkError(localized(QStringLiteral("图片过大或无法分配内存")));
        }
    }
    // The next bitmap of this size finds its memory ready (the one before may still be held).
    prepare(image.size(), 1);
    QImage bitmap(block.data, image.width(), image.height(), qsizetype(image.width()) * 4,
                  QImage::Format_RGBA8888_Premultiplied, giveBack, new Block(block));
    if (image.format() == QImage::Format_RGBA8888_Premultiplied && image.bytesPerLine() == bitmap.bytesPerLine()) {
        std::memcpy(bitmap.bits(), image.constBits(), size_t(bytes));
    } else {
        QPainter painter(&bitmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Pixel for pixel, whatever the source's device pixel ratio.
        painter.drawImage(QRect(QPoint(0, 0), image.size()), image, image.rect());
    }
    // What a conversion would carry over.
    bitmap.setDevicePixelRatio(image.devicePixelRatio());
    bitmap.setDotsPerMeterX(image.dotsPerMeterX());
    bitmap.setDotsPerMeterY(image.dotsPerMeterY());
    for (const QString& key : image.textKeys()) {
        bitmap.setText(key, image.text(key));
    }
    return bitmap;
}

} // namespace vq
