/*
 * Makes and keeps scaled-down copies of large images, keyed by cacheKey. prewarm on the thread
 * pool and prepare on the calling thread take the same path: claim marks the key as pending,
 * reduce scales, store files the result and evicts the oldest. The lock is held for the
 * bookkeeping only, not during the scaling, so lookups need not wait for a reduction. A generation
 * number taken at the claim tells store whether a purge came in between.
 */
#include "editor/window/MotionImageCache.h"

#include "editor/EditorLog.h"
#include "foundation/RGBABitmap.h"
#include "foundation/StandInImage.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace vq::editor {

MotionImageCache& MotionImageCache::shared()
{
    static MotionImageCache cache;
    return cache;
}

QImage MotionImageCache::reduce(const QImage& image)
{
    const int longest = std::max(image.width(), image.height());
    if (longest <= kLongestSide || image.isNull()) {
        return image;
    }
    // 3200 x 1800 gives s = 0.5 and a copy of 1600 x 900. The lower bound of 1 matters for thin
    // strips: 6400 x 2 gives s = 0.25 and a height of 0.5, which would be cut to 0.
    const double s = double(kLongestSide) / longest;
    try {
        QImage bitmap = foundation::makeRGBABitmapContext(std::max(1, int(image.width() * s)),
                                                          std::max(1, int(image.height() * s)));
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), bitmap.size()), image);
        painter.end();
        return bitmap;
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "motion reduction falls back to the full image:" << e.what();
        return image;
    }
}

bool MotionImageCache::claim(qint64 key, quint64& generation)
{
    // Test and insert share one lock, so two threads cannot both claim a key that is free.
    std::lock_guard lock(m_lock);
    if (m_entries.contains(key) || m_pending.contains(key)) {
        return false;
    }
    m_pending.insert(key);
    generation = m_generation;
    return true;
}

void MotionImageCache::reduceAndStore(const QImage& image, qint64 key, quint64 generation)
{
    const QImage reduced = reduce(image);
    // The cost is the bytes of the stored image: at 4 bytes a pixel, 1600 x 900 costs 5,760,000,
    // so five such copies fit the limit and a sixth pushes the oldest out.
    store(key, generation, {reduced, qint64(reduced.bytesPerLine()) * reduced.height(), 0});
}

void MotionImageCache::prewarm(const QImage& image, std::function<void()> onReady)
{
    quint64 generation = 0;
    if (image.isNull() || foundation::isStandInImage(image) || !claim(image.cacheKey(), generation)) {
        return;
    }
    QThreadPool::globalInstance()->start([this, image, generation, onReady = std::move(onReady)] {
        reduceAndStore(image, image.cacheKey(), generation);
        if (onReady && QCoreApplication::instance()) {
            // Queued even when a purge dropped the result, so onReady must cope with lookup giving
            // back the full image.
            QMetaObject::invokeMethod(QCoreApplication::instance(), onReady, Qt::QueuedConnection);
        }
    });
}

void MotionImageCache::prepare(const QImage& image)
{
    quint64 generation = 0;
    if (!image.isNull() && !foundation::isStandInImage(image) && claim(image.cacheKey(), generation)) {
        reduceAndStore(image, image.cacheKey(), generation);
    }
}

void MotionImageCache::store(qint64 key, quint64 generation, Entry entry)
{
    std::lock_guard lock(m_lock);
    m_pending.remove(key);
    ++m_reductions;
    if (generation != m_generation) {
        return; // purged meanwhile: the windows that wanted it are gone
    }
    entry.order = ++m_order;
    m_cost += entry.cost;
    m_entries.insert(key, std::move(entry));
    // Oldest first, but the newest stays even when it alone exceeds the cost.
    while (m_entries.size() > 1 && (m_entries.size() > kCountLimit || m_cost > kCostLimit)) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                       [](const Entry& a, const Entry& b) { return a.order < b.order; });
        m_cost -= oldest->cost;
        m_entries.erase(oldest);
    }
}

// A hit does not renew the entry's order: eviction goes by the time of storing, not of use.
QImage MotionImageCache::lookup(const QImage& image) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_entries.constFind(image.cacheKey());
    return found == m_entries.constEnd() ? image : found->image;
}

bool MotionImageCache::contains(const QImage& image) const
{
    std::lock_guard lock(m_lock);
    return m_entries.contains(image.cacheKey());
}

bool MotionImageCache::isPending(const QImage& image) const
{
    std::lock_guard lock(m_lock);
    return m_pending.contains(image.cacheKey());
}

void MotionImageCache::purge()
{
    std::lock_guard lock(m_lock);
    m_entries.clear();
    m_pending.clear();
    m_cost = 0;
    ++m_generation;
}

int MotionImageCache::count() const
{
    std::lock_guard lock(m_lock);
    return int(m_entries.size());
}

qint64 MotionImageCache::cost() const
{
    std::lock_guard lock(m_lock);
    return m_cost;
}

int MotionImageCache::reductions() const
{
    std::lock_guard lock(m_lock);
    return m_reductions;
}

} // namespace vq::editor
