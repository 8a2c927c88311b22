#include "editor/ImageMemory.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"

#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <vector>

namespace vq::editor {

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

// A spare being made on the pool. A bitmap that needs one still queued claims it and allocates
// itself; one that needs a spare already being written waits for it rather than write fresh
// pages of its own beside it.
struct SpareJob {
    size_t bytes = 0;
    enum { queued, running, claimed } stage = queued;
};

struct Recycler {
    std::mutex lock;
    std::condition_variable spareDone;
    int holders = 0;
    std::vector<Block> kept;
    std::vector<std::shared_ptr<SpareJob>> jobs; // queued or running
};

// Never destroyed: an image may give its memory back while the program exits.
Recycler& recycler()
{
    static auto* shared = new Recycler;
    return *shared;
}

// Keeps block when recycling is on and there is room (the lock held); false when the caller
// must free it.
bool keepLocked(Recycler& r, const Block& block)
{
    if (r.holders > 0 && int(r.kept.size()) < BitmapRecycling::kKept) {
        r.kept.push_back(block);
        return true;
    }
    return false;
}

void giveBack(void* info)
{
    auto* block = static_cast<Block*>(info);
    Recycler& r = recycler();
    bool kept = false;
    {
        std::lock_guard lock(r.lock);
        kept = keepLocked(r, *block);
    }
    if (!kept) {
        std::free(block->data);
    }
    delete block;
}

// A kept block of bytes, taken off the list, or none. Waits for a spare of that size that is
// being written (it ends without waiting for anything); claims one still queued.
Block takeKept(size_t bytes)
{
    Recycler& r = recycler();
    std::unique_lock lock(r.lock);
    for (;;) {
        for (auto it = r.kept.begin(); it != r.kept.end(); ++it) {
            if (it->bytes == bytes) {
                const Block block = *it;
                r.kept.erase(it);
                return block;
            }
        }
        if (r.holders == 0) {
            return {};
        }
        const auto job = std::find_if(r.jobs.begin(), r.jobs.end(), [&](const auto& j) { return j->bytes == bytes; });
        if (job == r.jobs.end()) {
            return {};
        }
        if ((*job)->stage == SpareJob::queued) {
            // The pool is busy elsewhere (one thread when pinned): no waiting on it.
            (*job)->stage = SpareJob::claimed;
            r.jobs.erase(job);
            return {};
        }
        r.spareDone.wait(lock);
    }
}

void makeSpare(const std::shared_ptr<SpareJob>& job)
{
    Recycler& r = recycler();
    {
        std::lock_guard lock(r.lock);
        if (job->stage == SpareJob::claimed) {
            return; // a bitmap needed it before it began
        }
        job->stage = SpareJob::running;
    }
    // Writing every page once is what takes the time; it happens here, off the main thread. (A
    // volatile write per page: a compiler turns malloc and memset to zero into calloc, which
    // leaves fresh pages untouched.)
    auto* data = static_cast<uchar*>(std::malloc(job->bytes));
    if (data) {
        volatile uchar* page = data;
        for (size_t at = 0; at < job->bytes; at += 4096) {
            page[at] = 0;
        }
    }
    bool kept = false;
    {
        std::lock_guard lock(r.lock);
        std::erase(r.jobs, job);
        kept = data && keepLocked(r, {data, job->bytes});
    }
    r.spareDone.notify_all();
    if (!kept) {
        std::free(data); // recycling ended meanwhile, or the list is full
    }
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
    if (!foundation::isBitmapSizeAllowed(size.width(), size.height())) {
        return;
    }
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    if (qsizetype(bytes) < kSmallestRecycled || qsizetype(bytes) > kLargestRecycled) {
        return;
    }
    std::vector<std::shared_ptr<SpareJob>> starting;
    {
        Recycler& r = recycler();
        std::lock_guard lock(r.lock);
        if (r.holders == 0) {
            return;
        }
        const auto same = std::count_if(r.kept.begin(), r.kept.end(), [&](const Block& b) { return b.bytes == bytes; })
            + std::count_if(r.jobs.begin(), r.jobs.end(), [&](const auto& j) { return j->bytes == bytes; });
        const int count = std::min(blocks - int(same), kKept - int(r.kept.size() + r.jobs.size()));
        for (int i = 0; i < count; ++i) {
            starting.push_back(std::make_shared<SpareJob>(SpareJob{bytes}));
            r.jobs.push_back(starting.back());
        }
    }
    for (const auto& job : starting) {
        QThreadPool::globalInstance()->start([job] { makeSpare(job); });
    }
}

int BitmapRecycling::preparing()
{
    std::lock_guard lock(recycler().lock);
    return int(recycler().jobs.size());
}

QImage BitmapRecycling::copyOf(const QImage& image)
{
    const qsizetype bytes = qsizetype(image.width()) * image.height() * 4;
    if (image.isNull() || bytes < kSmallestRecycled || bytes > kLargestRecycled
        || !foundation::isBitmapSizeAllowed(image.width(), image.height())) {
        return foundation::makeRGBABitmapContext(image);
    }
    Block block = takeKept(size_t(bytes));
    if (!block.data) {
        block = {static_cast<uchar*>(std::malloc(size_t(bytes))), size_t(bytes)};
        if (!block.data) {
            throw foundation::PirkError(foundation::localized(QStringLiteral("图片过大或无法分配内存")));
        }
    }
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

} // namespace vq::editor
