/*
 * Brings a captured image onto the shelf in stages. A job handed to the runner makes the thumbnail
 * and writes the file, then adopt() enters the result in the store, and announce() shows the card
 * once the store confirms the record. Jobs may finish in any order, so their results wait in a map
 * keyed by arrival number until their turn comes. A failed write, adoption or record ends in done
 * with a default outcome and no card.
 */
#include "shelf/controller/CaptureArrival.h"

#include "foundation/Localized.h"
#include "foundation/OffMain.h"
#include "foundation/Png.h"
#include "foundation/Weakly.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/store/ShelfThumbnail.h"

#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>

namespace vq::shelf {

// What the work away from the main thread made of a capture.
struct CaptureArrival::Written {
    std::optional<FilmStore::IncomingImage> incoming;
    QImage thumbnail;
    // Set when the job threw; incoming is then empty, and adopt() rethrows this before it would
    // read it.
    std::exception_ptr error;
};

CaptureArrival::CaptureArrival(FilmStore& store, FilmShelfController& shelf, QObject* parent)
    : QObject(parent), m_store(store), m_shelf(shelf),
      m_runner([](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); })
{
}

CaptureArrival::~CaptureArrival() = default;

void CaptureArrival::acceptCapture(const QImage& image, const std::optional<QByteArray>& png, bool quiet, Done done)
{
    // The file write (with its flush to disk) and the thumbnail leave the main thread; the
    // captures are still adopted in the order they came.
    const quint64 arrival = m_nextArrival++;
    // Shared because QPromise can only be moved, while a std::function needs a callable that can
    // be copied.
    auto promise = std::make_shared<QPromise<Written>>();
    promise->start();
    foundation::deliverLater(promise->future(), this, [this, arrival, quiet, done = std::move(done)](Written written) {
        // If arrival 1 finishes before arrival 0, it is parked here; when 0 comes in, the loop
        // adopts 0 and then 1.
        m_written.emplace(arrival, [this, quiet, done, written] { adopt(quiet, done, written); });
        while (!m_written.empty() && m_written.begin()->first == m_nextToAdopt) {
            auto next = std::move(m_written.begin()->second);
            m_written.erase(m_written.begin());
            // The entry is gone and the counter advanced before the call, so the map is already
            // consistent if the callback leads back here.
            ++m_nextToAdopt;
            next();
        }
    });
    // Dated on the store's clock, as its own imports are: the order of eviction follows it.
    m_runner([promise, folder = m_store.folder(), image, png, created = referenceDateNow()] {
        Written written;
        // A throw must still produce a result: a missing arrival number would hold back the
        // adoption of those after it.
        try {
            written.thumbnail = makeShelfThumbnail(image);
            written.incoming = FilmStore::writeIncomingImage(folder, image.size(), false,
                                                             png ? *png : foundation::pngData(image), created);
        } catch (...) {
            written.error = std::current_exception();
        }
        promise->addResult(std::move(written));
        promise->finish();
    });
}

void CaptureArrival::adopt(bool quiet, const Done& done, const Written& written)
{
    QUuid id;
    try {
        // Rethrown here so that a failure of the job and one of the adoption share the handler
        // below.
        if (written.error) {
            std::rethrow_exception(written.error);
        }
        id = m_store.adoptIncomingImage(*written.incoming);
    } catch (const std::exception& e) {
        qCWarning(lcShelf) << "the shelf could not keep the capture:" << e.what();
        done(CaptureArrivalOutcome{});
        return;
    }
    CaptureArrivalOutcome outcome;
    outcome.id = id;
    if (const std::optional<FilmStore::AppendOutcome>& appended = m_store.lastAppendOutcome()) {
        outcome.evicted = appended->evictedCount;
        outcome.reachedCapacity = appended->reachedCapacity;
    }
    // Eviction takes precedence: when both flags apply, only the notice about dropped items is
    // given.
    if (outcome.evicted > 0) {
        outcome.capacityNotice =
            foundation::localized(QStringLiteral("挂架已满 10 项 · 已自动顶掉最早 {0} 项"), {outcome.evicted});
    } else if (outcome.reachedCapacity) {
        outcome.capacityNotice = foundation::localized(QStringLiteral("挂架已满 10/10 · 再新增将自动顶掉最早一项"));
    }
    // The callback holds copies, since it may run after this call has returned and its references
    // have ended.
    m_store.whenKept(foundation::weakly(
        *this, [outcome, thumbnail = written.thumbnail, quiet, done](CaptureArrival& self, bool kept) {
            if (!kept) {
                qCWarning(lcShelf) << "the capture's record did not reach the disk";
                done(CaptureArrivalOutcome{});
                return;
            }
            CaptureArrivalOutcome confirmed = outcome;
            confirmed.kept = true;
            self.announce(confirmed, thumbnail, quiet, done);
        }));
}

void CaptureArrival::announce(const CaptureArrivalOutcome& outcome, const QImage& thumbnail, bool quiet,
                              const Done& done)
{
    // A quiet capture still gets its card; it only skips the reveal, the status and the arrival
    // animation.
    m_shelf.showNewCard(outcome.id, thumbnail);
    if (!quiet) {
        if (outcome.evicted > 0) {
            m_shelf.reveal(3.8);
            m_shelf.showStatus(outcome.capacityNotice, 3.6);
        } else if (outcome.reachedCapacity) {
            m_shelf.reveal(3.6);
            m_shelf.showStatus(outcome.capacityNotice, 3.4);
        } else {
            m_shelf.reveal(3.0);
        }
        m_shelf.playCaptureArrival(outcome.id);
    }
    done(outcome);
}

} // namespace vq::shelf
