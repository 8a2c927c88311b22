// Edited images with their delayed writes, the removal of one record, finished recordings.
#include "shelf/controller/ShelfRecordEdits.h"

#include "shelf/controller/FilmShelfController.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Weakly.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/DeferredImageWrites.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/import/VideoProbe.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/store/ShelfThumbnail.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfWindow.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

namespace vq::shelf {

ShelfRecordEdits::ShelfRecordEdits(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view,
                                   ShelfWindow& window, ShelfThumbnails& thumbnails,
                                   DeferredImageWrites& deferredWrites)
    : m_shelf(shelf), m_store(store), m_view(view), m_window(window), m_thumbnails(thumbnails),
      m_deferredWrites(deferredWrites)
{
}

// The store goes first and decides: it takes the image or refuses it, and when it throws or
// returns nothing, no thumbnail, card or delayed write is touched. Once it has accepted the image,
// the shelf shows the edit straight away and the file follows later.
void ShelfRecordEdits::replaceImage(const QUuid& id, const QImage& image, std::optional<qint64> revision)
{
    std::optional<qint64> stored;
    try {
        stored = m_store.updateImage(id, image, revision);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "an edited image could not replace its record:" << error.message();
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        return;
    }
    if (!stored) {
        return; // gone, or not an image
    }
    // The thumbnail is filed under the revision the store gave back, not the argument, which may
    // be empty. It is kept before the cards are reloaded so that they can already draw the new
    // picture.
    m_thumbnails.keep(id, *stored, makeShelfThumbnail(image));
    m_shelf.reloadCards();
    m_deferredWrites.schedule(id, image, DeferredImageWrites::kAfterEdit);
}

void ShelfRecordEdits::removeRecord(const QUuid& id)
{
    // The delayed write is dropped first because the store writes a pending edit itself while
    // removing. A timer left running would come back for an id that is no longer there.
    m_deferredWrites.cancel(id);
    m_shelf.releaseGesture(id);
    if (m_shelf.selectedID() == id) {
        m_shelf.setSelectedID(std::nullopt);
    }
    try {
        m_store.remove(id); // writes a pending edit first
    } catch (const foundation::PirkError& error) {
        // A failed removal is only logged and the steps below still run, so the cards are rebuilt
        // from whatever the store holds afterwards. The selection stays cleared either way.
        qCWarning(lcShelf) << "a record could not be removed:" << error.message();
    }
    m_shelf.reloadCards(); // drops the record's thumbnail with its card
    if (m_shelf.isRevealed()) {
        m_shelf.presentation().applyPresentation(false);
    }
}

void ShelfRecordEdits::hangRecording(const QString& savedPath, std::function<void(std::optional<QString> error)> done)
{
    using Prepared = std::shared_ptr<FilmStore::PreparedImport>;
    // A null prepared is what marks a failure; error only carries its text.
    struct Outcome {
        Prepared prepared;
        QString error;
    };
    // The folder is read here, on the calling thread, so that the worker's lambda holds two
    // strings and touches neither this object nor the store.
    const QString folder = m_store.folder();
    // Destroying m_preparations deletes the watcher, and done is then never called. The worker is
    // not stopped by that: it runs to its end and its result is dropped.
    auto* watcher = new QFutureWatcher<Outcome>(&m_preparations);
    // Connected before setFuture, so that a preparation that ends at once cannot finish unnoticed.
    QObject::connect(watcher, &QFutureWatcher<Outcome>::finished, &m_preparations, [this, watcher, savedPath, done] {
        // This runs inside the watcher's own signal, so it may only be deleted later; result()
        // below still needs it.
        watcher->deleteLater();
        const Outcome outcome = watcher->result();
        const auto finish = [done](const std::optional<QString>& error) {
            if (error) {
                qCWarning(lcShelf) << "a finished recording was not hung:" << *error;
            }
            if (done) {
                done(error);
            }
        };
        if (!outcome.prepared) {
            finish(outcome.error);
            return;
        }
        try {
            adoptRecording(*outcome.prepared, savedPath, finish);
        } catch (const foundation::PirkError& e) {
            // When adoptImport throws, done has not been handed on to the store's callback yet, so
            // this is the only report the caller gets.
            finish(e.message());
        }
    });
    // The probe and the copy into the store's folder run off the main thread; the main thread
    // only renames the prepared files in, so a long recording never freezes the shelf.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [savedPath, folder] {
        Outcome outcome;
        // Failures are turned into an Outcome here because the finished handler calls result()
        // outside its try block, where a rethrown exception would not be caught.
        try {
            ResolvedShelfImport item;
            item.kind = ResolvedShelfImport::Kind::video;
            item.path = savedPath;
            item.media = probeShelfVideo(savedPath);
            outcome.prepared = FilmStore::prepareImport(folder, item);
        } catch (const foundation::PirkError& e) {
            outcome.error = e.message();
        } catch (const std::exception& e) {
            outcome.error = QString::fromUtf8(e.what());
        }
        return outcome;
    }));
}

void ShelfRecordEdits::adoptRecording(FilmStore::PreparedImport& prepared, const QString& savedPath,
                                      std::function<void(const std::optional<QString>& error)> done)
{
    if (m_shelf.isPaused()) {
        m_shelf.setPaused(false);
    }
    const double created = referenceDateNow();
    const QUuid id = m_store.adoptImport(prepared, created);
    // Read right after the adoption and carried along by value: by the time the index is on disk,
    // another append may have replaced the last outcome.
    const std::optional<FilmStore::AppendOutcome> outcome = m_store.lastAppendOutcome();
    try {
        m_store.markSaved(id, savedPath); // the recordings folder holds its saved copy
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "the recording's saved copy was not recorded:" << error.message();
    }
    // The card and the status line say the recording is on the shelf: they wait until the index
    // that holds it is on disk, so that a power cut cannot take it back. The recording itself
    // stays in its folder whatever happens here.
    m_store.whenKept(
        foundation::weakly(m_preparations, [this, id, outcome, done = std::move(done)](QObject&, bool kept) {
            // The record stays adopted in this case; only the selection, the reveal and the
            // arrival message are withheld.
            if (!kept) {
                done(foundation::localized(QStringLiteral("展示架未能写入磁盘，刚挂入的内容可能在重启后丢失")));
                return;
            }
            announceRecording(id, outcome);
            done(std::nullopt);
        }));
}

void ShelfRecordEdits::announceRecording(const QUuid& id, const std::optional<FilmStore::AppendOutcome>& outcome)
{
    // The wait for the disk leaves time for a removal. Nothing is announced then, but
    // adoptRecording still reports success to its caller.
    if (!m_store.record(id)) {
        return; // removed meanwhile
    }
    m_shelf.setSelectedID(id);
    m_shelf.reloadCards();
    // A missing outcome counts as nothing evicted and not full. With one record evicted, or with
    // the last place just taken, the shelf is revealed for 3.8, otherwise for 3.0, so it outlasts
    // the status text below in each case (3.6, 3.4 or 2.6).
    const qint64 evicted = outcome ? outcome->evictedCount : 0;
    const bool full = outcome && outcome->reachedCapacity;
    m_shelf.reveal(evicted > 0 || full ? 3.8 : 3.0);
    // The swing is played only where it can be seen and does not disturb a drop in progress. It
    // comes after reloadCards, which hangs the card this loop looks for.
    if (m_window.isVisible() && !m_shelf.isPaused() && !m_shelf.isSuspended() && !m_view.acceptingDrop()) {
        for (FilmCard* card : m_view.cards()) {
            if (card->record().id == id) {
                card->playArrivalSwing();
            }
        }
    }
    const QString shortText = foundation::localized(QStringLiteral("录屏已保存并挂上"));
    // Eviction is tested first, since an append that pushes a record out may also report a full
    // shelf, and the loss matters more than the warning.
    if (evicted > 0) {
        m_shelf.showStatus(shortText + QStringLiteral(" · ")
                               + foundation::localized(QStringLiteral("已满 10 项，最早 {0} 项已被顶掉"), {evicted}),
                           3.6);
    } else if (full) {
        m_shelf.showStatus(shortText + QStringLiteral(" · ")
                               + foundation::localized(QStringLiteral("已满 10/10，再新增将顶掉最早一项")),
                           3.4);
    } else {
        m_shelf.showStatus(foundation::localized(QStringLiteral("录屏已保存并挂上 · 双击播放")), 2.6);
    }
}

} // namespace vq::shelf
