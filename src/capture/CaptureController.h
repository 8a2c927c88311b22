#pragma once

#include "capture/CaptureHost.h"
#include "capture/CapturePNGHandOff.h"
#include "capture/DeliveryTargets.h"
#include "capture/DisplayCapture.h"
#include "foundation/CaptureRequest.h"
#include "foundation/OffMain.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPromise>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace vq::capture {

class CaptureFlash;
class ScreenClearance;

// The latest capture announced in the island (its save and share actions read it).
struct IslandCapture {
    QUuid id;
    QImage image;
    platform::ScreenRef screen;
};

// What a finished capture is delivered with.
struct CaptureDelivery {
    QImage image;
    QString caption;
    // Its request's: the landing leaves the word to the island and keeps the shelf quiet.
    bool quiet = false;
    std::optional<QByteArray> encodedPNG;
    bool soundAlreadyPlayed = false;
    std::optional<QString> toastText;
    // The PNG is on the clipboard already, put there by the worker that encoded it.
    bool onPasteboard = false;
};

// The capture operation: starting a capture, freezing the displays, the full-screen capture,
// cancelling, the end of an operation and the delivery of every finished image. At most one
// operation runs at a time; every asynchronous step carries the identifier it started with and
// drops its result when the operation changed. Main thread.
class CaptureController : public QObject {
    Q_OBJECT
public:
    // Runs blocking work (capture requests, PNG encoding) away from the main thread.
    using OffMainRunner = std::function<void(std::function<void()>)>;

    // How long a full-screen capture's marquee and sound wait for its PNG to reach the clipboard:
    // shown earlier, their painting (the main thread's and the X server's) shares the cores with
    // the encoder that a paste waits for. Two frames: a slow encoding still gets them on time.
    static constexpr double kEffectWaitForPNG = 1.0 / 30.0;

    CaptureController(CaptureHost& host, DeliveryTargets targets, QObject* parent = nullptr);
    ~CaptureController() override;

    void setTargets(DeliveryTargets targets) { m_targets = targets; }
    // Also runs the full-screen capture's PNG encoding (which otherwise has a pool of its own).
    void setOffMainRunner(OffMainRunner runner)
    {
        m_offMain = runner;
        m_encodeRunner = std::move(runner);
    }
    CaptureFlash& flash() { return *m_flash; }

    // Takes a request's picture at once; a delayed (and quiet) one is the timed capture's, which
    // counts it down and takes the picture itself.
    void startCapture(const foundation::CaptureRequest& request);
    // Readies the full-screen capture so that the first is as quick as the next: the grab's
    // shared memory and picture buffers and the PNG encoder's threads (off the main thread), and
    // the marquee's panel for the screen under the pointer.
    void prepareFullScreen();
    // Gives back what the captures keep for the next one (the reverse of prepareFullScreen, also
    // what the captures since left behind): the marquee's idle panels now, the grab's shared
    // memory and picture buffers off the main thread, then free heap to the system.
    void releaseKeptMemory();
    void endCaptureOperation();
    // The selection overlay's first frame is out: the windows it can pick are listed now, so that
    // their round trips do not hold up that frame.
    void overlayShown();
    void stop();
    void handleCaptureFailure(const std::exception_ptr& error);
    // png: the picture's PNG, encoded (and put on the clipboard) by the worker from the moment
    // the picture exists; the picture itself comes with it.
    void finishFullScreenCapture(const platform::ScreenRef& screen, const QUuid& operation,
                                 std::shared_ptr<CapturePNGHandOff> png);
    void deliverCapture(const CaptureDelivery& delivery);

    // Cancels the running operation from outside (display change, sleep, lock, reopen).
    void cancelRunningOperation();
    // Opens an operation for a flow that captures later (timed capture): busy, a new identifier,
    // the menu dismissed and, unless keepWindows, the editor and the shelf out of the way.
    QUuid beginOperation(bool keepWindows);
    // True when captures are allowed; else asks for the permission, shows why and returns false.
    bool ensureCapturePermission();
    // Takes the program's windows off the screen before a picture (the menus, the capture toast,
    // the flash of an earlier capture, the island, and whatever hide takes away besides), then
    // runs proceed once the X server says they are gone (at the next turn of the event loop when
    // nothing showed). The island comes back with pictureTaken(). When the window manager holds
    // one of them on the screen past the bound, no picture may be taken: the island comes back
    // and refused gets the error to show.
    void clearScreen(const std::function<void()>& hide, std::function<void()> proceed,
                     std::function<void(std::exception_ptr)> refused);
    // The picture exists: the island held off the screen for it shows again.
    void pictureTaken();

    // Which of the program's windows stay out of a picture, and the screens to freeze.
    OwnWindowRule ownWindowRule() const;
    ScreenLayout currentLayout() const;

    bool busy() const { return m_busy; }
    bool cancelled() const { return m_cancelled; }
    QUuid captureOperationID() const { return m_operationID; }
    std::optional<QRectF> lastAnchor() const { return m_lastAnchor; }
    void setLastAnchor(std::optional<QRectF> anchor) { m_lastAnchor = anchor; }
    const std::optional<IslandCapture>& lastIslandCapture() const { return m_lastIslandCapture; }
    // The island no longer offers actions for this capture: its full picture is let go (the
    // shelf keeps the capture itself).
    void forgetIslandCapture(const QUuid& id);
    // Other flows (timed, scrolling, recording) take over or end the operation through these.
    void setBusy(bool busy) { m_busy = busy; }
    bool operationHolds(const QUuid& operation) const;

    // Runs work through the off-main runner and hands its result (or what it threw) to done on
    // the receiver's thread, always later through its event loop, and never once the receiver
    // is gone. The receiver is the controller unless given.
    template <class Result>
    void offMain(QObject* receiver, std::function<Result()> work, std::function<void(Result, std::exception_ptr)> done);
    template <class Result>
    void offMain(std::function<Result()> work, std::function<void(Result, std::exception_ptr)> done)
    {
        offMain<Result>(this, std::move(work), std::move(done));
    }

    // The thumbnail of the island's captured-actions panel: the centred square, at most 96 px.
    static QImage islandThumbnail(const QImage& image);

private:
    template <class Result>
    struct OffMainOutcome {
        Result result{};
        std::exception_ptr error;
    };
    // A promise for work off the main thread to fulfil: its result reaches done as offMain's does.
    // Dropped unfulfilled, it reaches nothing.
    template <class Result>
    static std::shared_ptr<QPromise<Result>> promiseTo(QObject* receiver, std::function<void(Result)> done);

    // The screen a full-screen capture takes: the one under the pointer at the press.
    static platform::ScreenRef fullScreenTarget();
    void runCaptureTask(foundation::CaptureMode mode, const QUuid& operation, const platform::ScreenRef& fullScreen);
    // Lists the windows on the entries' displays off the main thread and hands them to the open
    // overlays (empty lists when that fails).
    void listOverlayWindows(QList<CapturedScreen> entries, const ScreenLayout& layout, const OwnWindowRule& rule,
                            const QUuid& operation);
    bool checkOperation(const QUuid& operation, bool restoreCursor);
    // The full-screen capture's marquee and sound, once per operation, unless it was cancelled.
    void showCaptureEffect(const QUuid& operation);
    // Keeps the running operation's PNG off the clipboard; false when it is already on its way.
    bool voidPNGHandOff();
    void openEditorForDelivery(const CaptureDelivery& delivery, const QString& status, bool copies, int tone);
    // The shelf refused the picture: it opens in the editor; until there is an editor it stays
    // on the clipboard, and a toast and the failure sound say so.
    void keepCaptureTheShelfRefused(const CaptureDelivery& delivery, bool pasteboardFailed,
                                    const std::optional<QRectF>& anchor);
    // The toasts, the island's confirmation and the return to the previous application of a
    // capture the shelf kept.
    void announceStored(const CaptureDelivery& delivery, const shelf::CaptureArrivalOutcome& outcome,
                        bool pasteboardFailed, const std::optional<QRectF>& anchor);

    CaptureHost& m_host;
    DeliveryTargets m_targets;
    OffMainRunner m_offMain;
    OffMainRunner m_encodeRunner; // the full-screen capture's PNG
    std::unique_ptr<CaptureFlash> m_flash;
    std::unique_ptr<ScreenClearance> m_clearance;
    bool m_islandHeld = false;
    std::shared_ptr<CapturePNGHandOff> m_pngHandOff; // of the running full-screen capture
    struct PendingEffect {
        QUuid operation;
        platform::ScreenRef screen;
    };
    std::optional<PendingEffect> m_pendingEffect; // a full-screen capture's, not shown yet
    std::function<void()> m_listOverlayWindows; // waiting for the overlay's first frame
    // Stops the running listing's requests when the operation ends (the overlay is gone).
    std::stop_source m_windowListing;

    bool m_busy = false;
    bool m_cancelled = false;
    QUuid m_operationID;
    std::optional<QRectF> m_lastAnchor;
    std::optional<IslandCapture> m_lastIslandCapture;
    QElapsedTimer m_sinceStart; // for the debug log of where a capture's time goes
};

template <class Result>
std::shared_ptr<QPromise<Result>> CaptureController::promiseTo(QObject* receiver, std::function<void(Result)> done)
{
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    // A promise dropped before its work ran is cancelled, holds nothing and reaches nothing.
    foundation::deliverLater(promise->future(), receiver, std::move(done));
    return promise;
}

template <class Result>
void CaptureController::offMain(QObject* receiver, std::function<Result()> work,
                                std::function<void(Result, std::exception_ptr)> done)
{
    auto promise =
        promiseTo<OffMainOutcome<Result>>(receiver, [done = std::move(done)](OffMainOutcome<Result> outcome) {
            done(std::move(outcome.result), outcome.error);
        });
    m_offMain([promise, work = std::move(work)] {
        OffMainOutcome<Result> outcome;
        try {
            outcome.result = work();
        } catch (...) {
            outcome.error = std::current_exception();
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
}

} // namespace vq::capture
