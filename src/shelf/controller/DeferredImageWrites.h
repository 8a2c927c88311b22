#pragma once

#include "platform/ClockTask.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QUuid>

#include <memory>

namespace vq::shelf {
class FilmStore;

// The delayed writes of edited images: at most one per record, waiting for a quiet moment so a
// burst of edits costs one encode. The PNG is encoded on the pool and committed on the main
// thread, unless a newer edit made the store's pending image a different one. Main thread.
class DeferredImageWrites : public QObject {
    Q_OBJECT
public:
    static constexpr double kAfterEdit = 0.22;
    static constexpr double kAfterStitch = 0.35;

    explicit DeferredImageWrites(FilmStore& store, QObject* parent = nullptr);
    ~DeferredImageWrites() override;

    // Replaces the record's scheduled write, if any, with one of image after delay seconds.
    void schedule(const QUuid& id, const QImage& image, double delay);
    void cancel(const QUuid& id);
    void cancelAll();
    bool isScheduled(const QUuid& id) const { return m_work.contains(id); }
    // Encodes still running on the pool.
    int encodesRunning() const { return m_encodes; }

Q_SIGNALS:
    // A write ended (written, or left pending after a failure).
    void finished(const QUuid& id);

private:
    void start(const QUuid& id, const QImage& image);
    void commit(const QUuid& id, const QImage& image, const std::optional<QByteArray>& png);

    FilmStore& m_store;
    QHash<QUuid, std::shared_ptr<platform::ClockTask>> m_work;
    int m_encodes = 0;
};

} // namespace vq::shelf
