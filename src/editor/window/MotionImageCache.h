#pragma once

#include <QImage>

#include <QHash>
#include <QSet>

#include <functional>
#include <mutex>

namespace vq::editor {

// Reduced copies (at most 1600 pixels on the longer side) of the images the editor shows: the
// open and close motions and the fitted view draw them instead of scaling a full screenshot on
// the main thread. Reductions run on the thread pool, one per image at a time; an image is
// known by its pixel data (cacheKey). At most 6 entries and a cost of 32,000,000 bytes (the
// source's bytes plus the copy's), the oldest going first. Thread-safe.
class MotionImageCache {
public:
    static constexpr int kCountLimit = 6;
    static constexpr qint64 kCostLimit = 32'000'000;
    static constexpr int kLongestSide = 1600;

    static MotionImageCache& shared();

    // Starts the reduction of image unless it is cached or on its way, or a stand-in (whose
    // reduction would cost a scan of the whole size and a place in the cache). onReady runs on
    // the main thread once the entry is stored (not when it was already there).
    void prewarm(const QImage& image, std::function<void()> onReady = {});
    // The same reduction on the calling thread (a pool thread that has just decoded image), so
    // the image reaches the main thread with its copy ready. Nothing when cached or on its way.
    void prepare(const QImage& image);
    // The reduced copy, or the image itself while there is none.
    QImage lookup(const QImage& image) const;
    bool contains(const QImage& image) const;
    bool isPending(const QImage& image) const;
    void purge();
    int count() const;
    qint64 cost() const;
    // How many reductions ran since start (tests).
    int reductions() const;

    // The reduction itself: the image scaled to at most 1600 pixels on its longer side, or the
    // image when it is no larger (or the bitmap cannot be made).
    static QImage reduce(const QImage& image);

private:
    // Claims key for a reduction (false when cached or pending) and gives the purge generation.
    bool claim(qint64 key, quint64& generation);
    void reduceAndStore(const QImage& image, qint64 key, quint64 generation);
    struct Entry {
        QImage image;
        qint64 cost = 0;
        quint64 order = 0;
    };
    void store(qint64 key, quint64 generation, Entry entry);

    mutable std::mutex m_lock;
    QHash<qint64, Entry> m_entries;
    QSet<qint64> m_pending;
    qint64 m_cost = 0;
    quint64 m_order = 0;
    quint64 m_generation = 0; // a purge drops reductions still running
    int m_reductions = 0;
};

} // namespace vq::editor
