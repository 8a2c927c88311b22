/*
 * Watches the Downloads folder on a worker and passes decoded AirDrop images to the main thread.
 * start posts startWorker, which marks the files already there as known; a later change goes
 * through scheduleScan to scan, then to deliver on the main thread, and finishDelivery closes the
 * batch back on the worker. The main thread keeps its session in m_sessionID, the worker in
 * WorkerState::activeSessionID, and steps compare the session they carry with the one on their
 * side. WorkerState has no lock, so it must stay on the worker.
 */
#include "shelf/import/AirDropShelfMonitor.h"

#include "foundation/PirkError.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/import/ImageDecode.h"

#include <QHash>
#include <QMetaMethod>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cerrno>

namespace vq::shelf {

// Read and written on the worker only.
struct AirDropShelfMonitor::WorkerState {
    // Empty while stopped, so no session matches it and late scans end at once.
    std::optional<QUuid> activeSessionID;
    // Set only after a watch succeeded, so reset never ends one that was not begun.
    bool watching = false;
    quint64 debounceToken = 0; // the pending debounced scan; 0: none
    quint64 retryToken = 0; // the pending retry scan; 0: none
    // Left alone by reset: a timer from an earlier session can then never carry the token of a
    // newer request.
    quint64 nextToken = 1;
    // Inodes finished with for this session: present at the start, given up for good, or
    // delivered. A rename does not bring them back.
    QSet<QString> knownInodes;
    // Handed to the main thread and not yet answered; scans pass over them.
    QSet<QString> inFlightInodes;
    // One count per file for all kinds of failure: two tries spent on an unknown origin leave it
    // at 2 when the file then turns out empty.
    QHash<QString, int> retryCounts;
    // Uptime at which the origin was first found unknown, the start of kUndeterminedWindow.
    QHash<QString, double> firstSeenAt;
    // A received file's size and modification time when a scan last saw them change: it is read
    // only once they have held for kSteadyWait. A writer gives no sign that it is done.
    struct Sighting {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        double at = 0;
    };
    QHash<QString, Sighting> sightings;
    // Files given up as empty or unreadable, with the size and modification time they had: the
    // same file changed (its writer went on) is tried afresh.
    QHash<QString, std::pair<qint64, qint64>> failedVersions;

    void reset(AirDropFolderAccess& folder)
    {
        activeSessionID.reset();
        // No request has token 0, so timers already under way find a mismatch and do nothing.
        debounceToken = retryToken = 0;
        if (watching) {
            folder.unwatch();
            watching = false;
        }
        knownInodes.clear();
        inFlightInodes.clear();
        retryCounts.clear();
        firstSeenAt.clear();
        sightings.clear();
        failedVersions.clear();
    }

    // Final for the session, whatever happens to the file later. The flag decides only about
    // firstSeenAt; the sighting goes either way.
    void giveUp(const QString& key, bool forgetSighting)
    {
        knownInodes.insert(key);
        retryCounts.remove(key);
        sightings.remove(key);
        failedVersions.remove(key);
        if (forgetSighting) {
            firstSeenAt.remove(key);
        }
    }

    // Given up until the file changes.
    void giveUpVersion(const QString& key, const AirDropFileStatus& status)
    {
        qCDebug(lcShelf) << "a received image is left until it changes";
        // The inode stays out of knownInodes, so worthALook can let the file back in: given up at
        // 0 bytes, it is tried again once it has 500.
        failedVersions.insert(key, {status.size, status.modifiedNs});
        retryCounts.remove(key);
        sightings.remove(key);
    }

    // False for a file given up in the state it is still in; a changed one starts its tries again.
    bool worthALook(const AirDropFileStatus& status)
    {
        const auto failed = failedVersions.constFind(status.inodeKey);
        if (failed == failedVersions.cend()) {
            return true;
        }
        // A difference in either value counts as a change.
        if (*failed == std::pair(status.size, status.modifiedNs)) {
            return false;
        }
        failedVersions.erase(failed);
        retryCounts.remove(status.inodeKey);
        return true;
    }
};

// Whether the first listing of a start has come back, asked by the main thread's prompt check.
struct AirDropShelfMonitor::ProbeFlag {
    // set is called on the worker and isSet on the main thread, hence the lock.
    QMutex lock;
    bool done = false;

    void set()
    {
        QMutexLocker locker(&lock);
        done = true;
    }
    bool isSet()
    {
        QMutexLocker locker(&lock);
        return done;
    }
};

AirDropShelfMonitor::AirDropShelfMonitor(std::shared_ptr<AirDropFolderAccess> folder,
                                         std::function<bool()> keepsInFinder, std::function<void()> turnOff,
                                         WorkerPost worker)
    : m_folder(std::move(folder)), m_keepsInFinder(std::move(keepsInFinder)), m_turnOff(std::move(turnOff)),
      m_clock(platform::sharedService<platform::Clock>()), m_post(std::move(worker)),
      m_state(std::make_shared<WorkerState>()), m_sessionID(QUuid::createUuid())
{
    if (!m_post) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("airdrop-monitor"));
        // No parent, since an object that has one cannot be moved to another thread.
        m_workerContext = new QObject;
        m_workerContext->moveToThread(m_thread.get());
        // Has to be connected before the thread can finish; the context is then deleted on the
        // thread it lives on.
        connect(m_thread.get(), &QThread::finished, m_workerContext, &QObject::deleteLater);
        m_thread->start(QThread::LowPriority);
    }
}

AirDropShelfMonitor::~AirDropShelfMonitor()
{
    m_sessionID = QUuid::createUuid();
    // The work holds its own references and not the monitor, because a supplied worker may run it
    // after the monitor is gone.
    const std::shared_ptr<WorkerState> state = m_state;
    const std::shared_ptr<AirDropFolderAccess> folder = m_folder;
    postToWorker([state, folder] { state->reset(*folder); });
    if (m_thread) {
        m_thread->quit();
        m_thread->wait(); // the reset above runs first: the watch ends on its own thread
    }
}

// start, stop and the destructor rely on work running one at a time in the order posted: a stop's
// reset must not land after the next start.
void AirDropShelfMonitor::postToWorker(std::function<void()> work)
{
    if (m_post) {
        m_post(std::move(work));
    } else {
        QMetaObject::invokeMethod(m_workerContext, std::move(work), Qt::QueuedConnection);
    }
}

// The work is queued on the monitor, so Qt drops it if the monitor is destroyed first; that is why
// callers may capture this.
void AirDropShelfMonitor::toMain(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// May be called while running: the new session replaces the old, and files that have arrived by
// then count as already there.
void AirDropShelfMonitor::start()
{
    const QUuid session = QUuid::createUuid();
    m_sessionID = session;
    // Set before the worker has tried anything; startWorker or watchFailed take it back on
    // failure.
    m_running = true;
    auto probe = std::make_shared<ProbeFlag>();
    // The first listing can block while the desktop asks the user for the folder: the owner may
    // then want to get out of the way.
    m_clock->after(kSystemPromptCheck, foundation::weakly(*this, [session, probe](AirDropShelfMonitor& monitor) {
                       // Only elapsed time is measured, so a listing that is merely slow raises
                       // the signal too. It comes at most once per start.
                       if (monitor.m_sessionID == session && !probe->isSet()) {
                           Q_EMIT monitor.waitingForSystemPrompt();
                       }
                   }));
    postToWorker([this, session, probe] { startWorker(session, probe); });
}

void AirDropShelfMonitor::stop()
{
    // A fresh identifier matches nothing under way: a batch still queued for deliver is then
    // answered as kept, with nothing hung.
    m_sessionID = QUuid::createUuid();
    m_running = false;
    postToWorker([state = m_state, folder = m_folder] { state->reset(*folder); });
}

void AirDropShelfMonitor::startWorker(const QUuid& session, const std::shared_ptr<ProbeFlag>& probe)
{
    WorkerState& state = *m_state;
    state.reset(*m_folder);
    state.activeSessionID = session;
    const std::optional<QString> folder = m_folder->downloadsFolder();
    if (!folder) {
        probe->set();
        // A missing folder is no refusal: the intake just stops running, without a signal and
        // without being switched off.
        toMain([this, session] {
            if (m_sessionID == session) {
                m_running = false;
            }
        });
        return;
    }
    const AirDropFolderAccess::Listing listing = m_folder->list(*folder);
    if (listing.error != 0) {
        probe->set();
        state.reset(*m_folder);
        const bool denied = listing.error == EPERM || listing.error == EACCES;
        toMain([this, session, denied] { watchFailed(session, denied); });
        return;
    }
    // The callback has to arrive on the worker, as scheduleScan touches its state. A file that
    // appears after the listing is not among the names below, so it stays open to later scans.
    const int watchError = m_folder->watch(*folder, [this, session] { scheduleScan(session, false); });
    // Set after the watch as well, so a watch that blocks also counts for the prompt check.
    probe->set();
    if (watchError != 0) {
        state.reset(*m_folder);
        const bool denied = watchError == EPERM || watchError == EACCES;
        toMain([this, session, denied] { watchFailed(session, denied); });
        return;
    }
    state.watching = true;
    // What is there already was not received now: it is never taken.
    for (const QString& name : listing.names) {
        // Recorded by inode and not by name: an old file, or a download begun earlier, stays known
        // when it is renamed.
        const std::optional<AirDropFileStatus> status = m_folder->status(*folder + u'/' + name);
        if (status && status->regular) {
            state.knownInodes.insert(status->inodeKey);
        }
    }
    qCDebug(lcShelf) << "watching the Downloads folder for received images";
}

// Runs on the main thread. Only a refusal switches the intake off; other errors leave the switch
// as it is, so a later start can try again.
void AirDropShelfMonitor::watchFailed(const QUuid& session, bool denied)
{
    if (m_sessionID != session) {
        return;
    }
    m_running = false;
    if (!denied) {
        qCInfo(lcShelf) << "the Downloads folder cannot be watched; the intake stops until the next start";
        return;
    }
    qCWarning(lcShelf) << "the Downloads folder may not be read; the intake is switched off";
    // Comes before the signal, so listeners are told after the switch was set.
    if (m_turnOff) {
        m_turnOff();
    }
    Q_EMIT permissionDenied();
}

void AirDropShelfMonitor::scheduleScan(const QUuid& session, bool retry)
{
    WorkerState& state = *m_state;
    if (state.activeSessionID != session) {
        return;
    }
    // A newer request replaces the pending one of its kind; debounce and retry are independent.
    quint64& pending = retry ? state.retryToken : state.debounceToken;
    const quint64 token = state.nextToken++;
    // With changes at 0 and 0.10, the timer due at 0.16 finds a newer token and does nothing; the
    // one due at 0.26 scans. A burst thus costs one scan, and changes that keep coming faster than
    // kDebounce put it off.
    pending = token;
    const double delay = retry ? kRetryDelay : kDebounce;
    std::weak_ptr<WorkerState> weakState = m_state;
    // The timer is set on the main thread and its work posted back, so the tokens are compared on
    // the worker, where they are written.
    toMain([this, delay, session, retry, token, weakState] {
        m_clock->after(delay,
                       foundation::weakly(*this, [session, retry, token, weakState](AirDropShelfMonitor& monitor) {
                           monitor.postToWorker([self = &monitor, session, retry, token, weakState] {
                               const std::shared_ptr<WorkerState> state = weakState.lock();
                               if (!state) {
                                   return;
                               }
                               quint64& pending = retry ? state->retryToken : state->debounceToken;
                               if (pending != token) {
                                   return; // cancelled or replaced
                               }
                               // Cleared before the scan: afterwards it would wipe the token of a
                               // retry the scan itself has just scheduled.
                               pending = 0;
                               self->scan(session);
                           });
                       }));
    });
}

namespace {

struct Candidate {
    QString path;
    QString name;
    // Taken during the listing pass; the size and steadiness checks of the scan go by this
    // snapshot.
    AirDropFileStatus status;
};

// A file manager's order: runs of digits compare by their value ("2" before "10"), the rest
// without regard to case.
bool listsBefore(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit()) {
                ++endA;
            }
            while (endB < b.size() && b[endB].isDigit()) {
                ++endB;
            }
            // Leading zeros aside, the longer run is the larger number.
            QStringView runA = QStringView(a).mid(i, endA - i);
            QStringView runB = QStringView(b).mid(j, endB - j);
            // The last digit stays, so "000" compares as "0".
            while (runA.size() > 1 && runA.front() == u'0') {
                runA = runA.mid(1);
            }
            while (runB.size() > 1 && runB.front() == u'0') {
                runB = runB.mid(1);
            }
            // For "IMG_9" and "IMG_10" the runs are "9" and "10": one digit against two, so
            // "IMG_9" comes first.
            if (runA.size() != runB.size()) {
                return runA.size() < runB.size();
            }
            if (const int order = runA.compare(runB); order != 0) {
                return order < 0;
            }
            i = endA;
            j = endB;
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y) {
            return x < y;
        }
        ++i;
        ++j;
    }
    // At least one name is used up here; the one with nothing left comes first, "a" before "a1".
    if ((a.size() - i) != (b.size() - j)) {
        return (a.size() - i) < (b.size() - j);
    }
    // Names equal so far, such as "a01" and "a1", still get a fixed order by plain comparison.
    return a < b;
}

QString extensionOf(const QString& name)
{
    // Gives the part after the last dot in lower case, and an empty string for "name" as well as
    // "name.".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

} // namespace

// One pass over the folder. A file has to pass the checks of extension, origin, size, steadiness
// and decoding in turn; at the first it fails it is given up or left for a later pass. However
// many files need another look, one retry scan is scheduled at the end.
void AirDropShelfMonitor::scan(const QUuid& session)
{
    WorkerState& state = *m_state;
    if (state.activeSessionID != session) {
        return;
    }
    const std::optional<QString> folder = m_folder->downloadsFolder();
    if (!folder) {
        return;
    }
    const AirDropFolderAccess::Listing listing = m_folder->list(*folder);
    // No retry is scheduled, but the watch goes on, so the next change scans again.
    if (listing.error != 0) {
        return;
    }
    QList<Candidate> candidates;
    for (const QString& name : listing.names) {
        if (name.isEmpty() || name.startsWith(u'.') || isAirDropPartialExtension(extensionOf(name))) {
            continue; // looked at again later: an unfinished download keeps its inode when renamed
        }
        const QString path = *folder + u'/' + name;
        const std::optional<AirDropFileStatus> status = m_folder->status(path);
        // worthALook comes last because it changes state: it forgets the failure of a file that
        // has changed, which must not happen for files skipped anyway.
        if (!status || !status->regular || state.knownInodes.contains(status->inodeKey)
            || state.inFlightInodes.contains(status->inodeKey) || !state.worthALook(*status)) {
            continue;
        }
        candidates.append({path, name, *status});
    }
    // Oldest first, so full batches go out in the order the files were last modified.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.status.modifiedNs != b.status.modifiedNs) {
            return a.status.modifiedNs < b.status.modifiedNs;
        }
        return listsBefore(a.name, b.name);
    });

    // Read once, so time spent decoding one file does not age the others in this pass.
    const double now = m_clock->uptime();
    QList<PickedItem> picked;
    bool needsRetry = false;
    const auto countTry = [&state, &needsRetry](const QString& key) {
        state.retryCounts[key] += 1;
        needsRetry = true;
    };
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (state.activeSessionID != session) {
            return; // stopped meanwhile: nothing is delivered
        }
        const Candidate& c = candidates[i];
        const QString& key = c.status.inodeKey;
        // Given up by inode, so a later rename to an image extension does not help. Unfinished
        // downloads are therefore passed over above and never get here.
        if (!isAirDropImageExtension(extensionOf(c.name))) {
            state.giveUp(key, true);
            continue;
        }
        const AirDropOrigin origin = classifyAirDropOrigin(c.path, *m_folder);
        if (origin == AirDropOrigin::other) {
            state.giveUp(key, true);
            continue;
        }
        const int count = state.retryCounts.value(key, 0);
        if (origin == AirDropOrigin::unknown) {
            const double first = state.firstSeenAt.contains(key) ? state.firstSeenAt.value(key) : now;
            state.firstSeenAt.insert(key, first);
            // Looks at counts 0, 1 and 2 each use a try and the fourth gives up, about 0.84 after
            // the first when only retry scans run (3 times 0.28). Scans set off by changes use up
            // tries as well; the window covers passes that come further apart.
            if (now - first >= kUndeterminedWindow || count >= 3) {
                state.giveUp(key, true);
            } else {
                countTry(key);
            }
            continue;
        }
        state.firstSeenAt.remove(key);
        if (c.status.size <= 0) {
            // Counts 0 to 5 are tried again, one more than for an unreadable image below.
            if (count > 5) {
                state.giveUpVersion(key, c.status); // its writer may still fill it
            } else {
                countTry(key);
            }
            continue;
        }
        // Checked before reading, so a huge file is never loaded; exactly 32,000,000 bytes still
        // pass.
        if (c.status.size > kLargestFile) {
            state.giveUp(key, false);
            continue;
        }
        const auto seen = state.sightings.constFind(key);
        // First seen at 10.00, a file is still waiting in a scan at 10.16 and is read at 10.28,
        // since 0.28 reaches kSteadyWait. If its size or time differs at 10.28, the wait begins
        // anew from there.
        if (seen == state.sightings.cend() || seen->size != c.status.size || seen->modifiedNs != c.status.modifiedNs) {
            state.sightings.insert(key, {c.status.size, c.status.modifiedNs, now});
            needsRetry = true; // still being written, or not seen long enough: not a try
            continue;
        }
        // The sighting keeps its first time; renewing it here could put the read off for ever.
        if (now - seen->at < kSteadyWait) {
            needsRetry = true;
            continue;
        }
        QImage image;
        // A failed read and a failed decoding both leave the image null and share the retry path
        // below.
        if (const std::optional<QByteArray> bytes = m_folder->read(c.path)) {
            try {
                image = decodeImageData(*bytes);
            } catch (const foundation::PirkError& error) {
                qCDebug(lcShelf) << "a received image is not readable yet:" << error.message();
            }
        }
        if (image.isNull()) {
            if (count >= 5) {
                state.giveUpVersion(key, c.status);
            } else {
                countTry(key);
            }
            continue;
        }
        picked.append({key, c.path, image});
        if (picked.size() == kBatch) {
            // With 13 candidates and the tenth image picked at index 9, three remain and a retry
            // scan takes them up; picked at index 12, none remain.
            needsRetry = needsRetry || i + 1 < candidates.size();
            break;
        }
    }
    for (const PickedItem& item : std::as_const(picked)) {
        // Marked before the batch is posted and the retry scheduled, or the next scan could pick
        // the same files again.
        state.inFlightInodes.insert(item.inodeKey);
        state.retryCounts.remove(item.inodeKey);
        state.sightings.remove(item.inodeKey);
    }
    if (!picked.isEmpty()) {
        toMain([this, picked, session] { deliver(picked, session); });
    }
    if (needsRetry && state.activeSessionID == session) {
        scheduleScan(session, true);
    }
}

// Runs on the main thread. Each path has to end in finish, because only finishDelivery releases
// the inodes in flight while the session lasts.
void AirDropShelfMonitor::deliver(const QList<PickedItem>& batch, const QUuid& session)
{
    const auto finish = foundation::weakly(
        *this, [batch, session](AirDropShelfMonitor& monitor, bool keepInFinder, const QSet<QString>& hung) {
            monitor.postToWorker([self = &monitor, batch, session, keepInFinder, hung] {
                self->finishDelivery(batch, session, keepInFinder, hung);
            });
        });
    // With no listener nobody would call done, so the batch is answered here as kept, with nothing
    // hung.
    if (m_sessionID != session || !isSignalConnected(QMetaMethod::fromSignal(&AirDropShelfMonitor::imagesArrived))) {
        finish(true, QSet<QString>());
        return;
    }
    // Asked once, so the answer acts on the same choice the listener was told. Without a callback
    // it is false, and hung files go to the trash.
    const bool keepInFinder = m_keepsInFinder && m_keepsInFinder();
    QList<QPair<QString, QImage>> items;
    for (const PickedItem& item : batch) {
        items.append({item.path, item.image});
    }
    Q_EMIT imagesArrived(items, keepInFinder,
                         [finish, keepInFinder](const QSet<QString>& hung) { finish(keepInFinder, hung); });
}

void AirDropShelfMonitor::finishDelivery(const QList<PickedItem>& batch, const QUuid& session, bool keepInFinder,
                                         const QSet<QString>& hung)
{
    WorkerState& state = *m_state;
    for (const PickedItem& item : batch) {
        state.inFlightInodes.remove(item.inodeKey);
        // The whole batch becomes known, hung or not: a file the shelf did not take is not offered
        // again in this session.
        if (state.activeSessionID == session) {
            state.knownInodes.insert(item.inodeKey);
        }
        // Does not depend on the session: a file hung just before a stop is still moved.
        if (!keepInFinder && hung.contains(item.path)) {
            m_folder->moveToTrash(item.path);
        }
    }
}

} // namespace vq::shelf
