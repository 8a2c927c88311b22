#pragma once

#include "shelf/import/AirDropFolderAccess.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>

class QThread;

namespace vq::platform {
class Clock;
} // namespace vq::platform

namespace vq::shelf {

// Takes images that arrive in the Downloads folder from a nearby device and hands them to the
// shelf in batches of at most ten. A file is read once its size and modification time hold
// still; one that stays empty or unreadable is left until it changes again. Files present when
// the watch starts and files from anywhere else are left alone. The folder work runs on a serial worker
// thread of its own; the public operations and callbacks are on the main thread. Every start and
// stop begins a new session, and whatever an older session still had under way is dropped.
class AirDropShelfMonitor final : public QObject {
    Q_OBJECT
public:
    struct PickedItem {
        QString inodeKey;
        QString path;
        QImage image;
    };
    // Runs work on the serial worker; empty: a thread of the monitor's own.
    using WorkerPost = std::function<void(std::function<void()>)>;

    static constexpr double kDebounce = 0.16;
    static constexpr double kRetryDelay = 0.28;
    static constexpr double kUndeterminedWindow = 2.4;
    // How long a received file's size and modification time must hold before it is read: a
    // retry scan later, the writer has had time to show it is still at work.
    static constexpr double kSteadyWait = 0.25;
    static constexpr double kSystemPromptCheck = 0.14;
    static constexpr qint64 kLargestFile = 32'000'000;
    static constexpr int kBatch = 10;

    // keepsInFinder: whether received files stay in Downloads after they were hung; turnOff: the
    // switch of the intake set off, when the folder may not be read.
    AirDropShelfMonitor(std::shared_ptr<AirDropFolderAccess> folder, std::function<bool()> keepsInFinder,
                        std::function<void()> turnOff, WorkerPost worker = {});
    ~AirDropShelfMonitor() override;

    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // The answer to imagesArrived: the paths of the files actually hung, on the main thread.
    using HungPaths = std::function<void(const QSet<QString>& hung)>;

Q_SIGNALS:
    // The first listing waits on the desktop asking the user for the folder.
    void waitingForSystemPrompt();
    // The folder may not be read: the intake was switched off.
    void permissionDenied();
    // A batch to hang; whoever hangs it answers through done, exactly once. Unheard, nothing is
    // hung and the files stay where they are.
    void imagesArrived(const QList<QPair<QString, QImage>>& items, bool keepInFinder,
                       const vq::shelf::AirDropShelfMonitor::HungPaths& done);

private:
    struct WorkerState;
    struct ProbeFlag;

    void postToWorker(std::function<void()> work);
    void startWorker(const QUuid& session, const std::shared_ptr<ProbeFlag>& probe);
    void scheduleScan(const QUuid& session, bool retry);
    void scan(const QUuid& session);
    void deliver(const QList<PickedItem>& batch, const QUuid& session);
    void finishDelivery(const QList<PickedItem>& batch, const QUuid& session, bool keepInFinder,
                        const QSet<QString>& hung);
    void watchFailed(const QUuid& session, bool denied);
    void toMain(std::function<void()> work);

    std::shared_ptr<AirDropFolderAccess> m_folder;
    std::function<bool()> m_keepsInFinder;
    std::function<void()> m_turnOff;
    std::shared_ptr<platform::Clock> m_clock;
    WorkerPost m_post;
    std::unique_ptr<QThread> m_thread;
    QObject* m_workerContext = nullptr; // lives on m_thread
    std::shared_ptr<WorkerState> m_state; // touched on the worker only
    QUuid m_sessionID;
    bool m_running = false;
};

} // namespace vq::shelf
