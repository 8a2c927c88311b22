/*
 * Delays the write of an edited image, encodes it to PNG off the main thread and commits it to the
 * store. schedule arms one ClockTask per record; when it fires, start hands the encode to
 * runOffMain, whose result reaches commit. m_work holds only the writes still waiting, so a cancel
 * stops a timer but not an encode already running.
 */
#include "shelf/controller/DeferredImageWrites.h"

#include "foundation/OffMain.h"
#include "foundation/PirkError.h"
#include "foundation/Weakly.h"
#include "foundation/png/PngEncoder.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/FilmStore.h"

#include <QPointer>

namespace vq::shelf {

DeferredImageWrites::DeferredImageWrites(FilmStore& store, QObject* parent) : QObject(parent), m_store(store) {}

DeferredImageWrites::~DeferredImageWrites() = default;

void DeferredImageWrites::schedule(const QUuid& id, const QImage& image, double delay)
{
    // Each edit restarts the wait: with kAfterEdit, edits at 0 s and 0.1 s lead to one encode at
    // 0.32 s.
    cancel(id);
    auto task = std::make_shared<platform::ClockTask>();
    m_work.insert(id, task);
    task->after(delay,
                foundation::weakly(*this, [id, image](DeferredImageWrites& writes) { writes.start(id, image); }));
}

void DeferredImageWrites::cancel(const QUuid& id)
{
    if (const auto task = m_work.take(id)) {
        task->cancel();
    }
}

void DeferredImageWrites::cancelAll()
{
    for (const auto& task : std::as_const(m_work)) {
        task->cancel();
    }
    m_work.clear();
}

void DeferredImageWrites::start(const QUuid& id, const QImage& image)
{
    // Taken out before the encode, so isScheduled is false while it runs; the task has just fired,
    // hence done and not cancel.
    if (const auto task = m_work.take(id)) {
        task->done();
    }
    ++m_encodes;
    foundation::runOffMain(
        this, [image]() -> std::optional<QByteArray> { return foundation::png::encodePng(image); },
        [this, id, image](const std::optional<QByteArray>& png) {
            --m_encodes;
            commit(id, image, png);
        });
}

void DeferredImageWrites::commit(const QUuid& id, const QImage& image, const std::optional<QByteArray>& png)
{
    try {
        if (png) {
            try {
                m_store.commitEncodedImage(id, image, *png);
            } catch (const foundation::PirkError& error) {
                qCWarning(lcShelf) << "an edited image could not be written, trying once more:" << error.message();
                // This try uses the image the store holds as pending, not these bytes.
                m_store.flushPendingImage(id);
            }
        } else {
            m_store.flushPendingImage(id);
        }
    } catch (const foundation::PirkError& error) {
        // It stays pending in the store: the flush at quit tries again.
        qCWarning(lcShelf) << "an edited image stays unwritten for now:" << error.message();
    }
    Q_EMIT finished(id);
}

} // namespace vq::shelf
