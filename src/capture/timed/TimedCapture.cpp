/*
 * Takes a screenshot after a delay, in two phases under one controller operation: a staging window
 * where region or full screen and the seconds are chosen, then a countdown driven by a repeating
 * clock task. Confirming the staging starts the countdown; reaching zero clears the program's own
 * windows from the screen, grabs the pixels off the main thread and hands the image to the
 * controller. Results that arrive later compare the operation identifier first, so work from an
 * ended operation is dropped. The staging and countdown members mark which phase is running, and
 * cancelling and display changes act on that phase.
 */
#include "capture/timed/TimedCapture.h"

#include "foundation/ErrorText.h"
#include "capture/AreaCapture.h"
#include "capture/CaptureController.h"
#include "capture/CaptureFlash.h"
#include "capture/CaptureHost.h"
#include "capture/CaptureLog.h"
#include "capture/DisplayCapture.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/ScreenLookup.h"
#include "foundation/StandardDefaults.h"
#include "foundation/Weakly.h"
#include "platform/Compositing.h"
#include "platform/GlobalCoordinates.h"
#include "platform/KeyCodes.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"

#include <QCoreApplication>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace vq::capture {

namespace {

QString canceledText()
{
    return foundation::localized(QStringLiteral("已取消定时截图"));
}

} // namespace

TimedCapture::TimedCapture(CaptureController& controller, CaptureHost& host, TimedCaptureIsland& island,
                           QObject* parent)
    : QObject(parent), m_controller(controller), m_host(host), m_island(island)
{
}

// A running ticker is cancelled through platform::service, so the clock service has to outlive
// this object.
TimedCapture::~TimedCapture()
{
    stopTicking();
    removeEscapeMonitor();
    closeStagingWindow();
}

platform::Clock& TimedCapture::clock() const
{
    return platform::service<platform::Clock>();
}

bool TimedCapture::operationHolds(const QUuid& operation) const
{
    return m_controller.operationHolds(operation);
}

QList<quint32> TimedCapture::windowNumbers() const
{
    QList<quint32> numbers;
    // internalWinId, unlike winId, does not create a native window as a side effect; 0 means there
    // is none yet, and it is left out.
    if (m_stagingView && m_stagingView->internalWinId() > 0) {
        numbers.append(quint32(m_stagingView->internalWinId()));
    }
    if (m_liveOverlay) {
        numbers.append(m_liveOverlay->windowNumbers());
    }
    return numbers;
}

// Entry and staging ----------------------------------------------------------------------------

void TimedCapture::beginTimedCapture()
{
    if (m_stagingView) {
        // A second request brings the staging window forward; it never builds a second one.
        // The island goes back above it.
        m_stagingView->bringForward();
        if (m_stagingScreen) {
            m_island.setTimedSetup(TimedSetupInfo{m_stagingSeconds, m_stagingMode, m_stagingScreen}, false);
        }
        return;
    }
    // These refusals come before any state changes, so returning here needs no clean-up. An unset
    // m_recordingExists counts as no recording.
    if (m_controller.busy() || m_host.isColorPicking() || (m_recordingExists && m_recordingExists())) {
        return;
    }
    if (!m_controller.ensureCapturePermission()) {
        return;
    }
    // Has to run before the staging window can come to the front; startTimedCountdown later
    // returns the user to the application remembered here.
    m_host.rememberFrontmostApplication();
    const bool keep = m_host.isAboutOrFeedbackVisible();
    m_triggerNow = false;
    m_controller.beginOperation(keep);
    m_island.dismissCapturedActions();
    const platform::ScreenRef screen =
        foundation::screenContaining(platform::service<platform::Screens>().mouseLocation());
    // The operation has already begun, so leaving without a screen must end it explicitly.
    if (!screen) {
        m_controller.endCaptureOperation();
        return;
    }
    platform::Preferences& preferences = foundation::standardDefaults();
    showTimedStaging(loadTimedCaptureSeconds(preferences), loadTimedCaptureMode(preferences), screen);
}

void TimedCapture::closeStagingWindow()
{
    if (!m_stagingView) {
        return;
    }
    TimedStagingView* view = m_stagingView;
    // The member is cleared and the signals are cut before the window is hidden, so nothing the
    // view emits while closing can re-enter confirmTimedStaging or cancelTimedStaging.
    m_stagingView = nullptr;
    QObject::disconnect(view, nullptr, this, nullptr);
    if (QWindow* window = view->windowHandle()) {
        // The view lives on until the event loop deletes it, so the keyboard grab is given up here
        // and does not wait for the destructor.
        window->setKeyboardGrabEnabled(false);
    }
    view->hide();
    // Closing may run from inside one of the view's own handlers.
    view->deleteLater();
}

// Also called by handleDisplayChange to swap the open window for one on the refreshed screen,
// within the same operation. The selection is read from the preferences, not from the old window,
// which is why rectChanged saves it as it changes.
void TimedCapture::showTimedStaging(int seconds, TimedCaptureMode mode, const platform::ScreenRef& screen)
{
    closeStagingWindow();
    m_stagingSeconds = seconds;
    m_stagingMode = mode;
    m_stagingScreen = screen;
    const QRectF rect = loadTimedSelectionRect(*screen, foundation::standardDefaults());
    auto* view = new TimedStagingView(screen->frame.size(), rect, mode, screen->backingScaleFactor);
    view->setDark(m_darkStyle && m_darkStyle());
    connect(view, &TimedStagingView::rectChanged, this, [this](const QRectF& changed) {
        if (m_stagingScreen) {
            saveTimedSelectionRect(*m_stagingScreen, foundation::standardDefaults(), changed);
        }
    });
    connect(view, &TimedStagingView::confirmed, this, &TimedCapture::confirmTimedStaging);
    connect(view, &TimedStagingView::cancelled, this, [this] { cancelTimedStaging(true); });
    m_stagingView = view;
    // Without a grab function there is nothing to wait for, so the window is presented at once
    // with a null image, just as under a compositor.
    if (!m_stagingBackground || platform::service<platform::Compositing>().running()) {
        presentStaging(QImage());
        return;
    }
    // Without a compositor the almost clear window would show black: it shows the display as it
    // was when staging began, grabbed away from the main thread; the window and the island's
    // set-up show when it is there. A picture for a window closed or replaced since is dropped.
    const QUuid operation = m_controller.captureOperationID();
    // Two tests are needed later: a closed view still exists until deleteLater takes effect, so a
    // live QPointer alone would not show that it was replaced. Comparing it with m_stagingView
    // does.
    QPointer<TimedStagingView> requested(view);
    // Held on the screen past the bound, the program's windows would be in the picture: the
    // staging shows without one, as when the grab fails.
    const auto withoutPicture =
        foundation::weakly(*this, [requested, operation](TimedCapture& timed, std::exception_ptr error) {
            if (requested && timed.m_stagingView == requested && timed.operationHolds(operation)) {
                qCWarning(lcCapture).noquote()
                    << "no picture under the timed staging window:" << foundation::errorText(error);
                timed.presentStaging(QImage());
            }
        });
    // The worker gets copies of the grab function and the screen, so it reads no member of this
    // object away from the main thread.
    const auto grabBackground = [requested, operation, grab = m_stagingBackground, screen](TimedCapture& timed) {
        timed.m_controller.offMain<QImage>(
            &timed, [grab, screen] { return grab(screen); },
            [&timed, requested, operation](QImage background, std::exception_ptr error) {
                // Reported before the checks, so that a dropped or failed picture reports it too.
                timed.m_controller.pictureTaken();
                if (!requested || timed.m_stagingView != requested || !timed.operationHolds(operation)) {
                    qCInfo(lcCapture) << "picture for a timed staging that ended dropped";
                    return;
                }
                // A failed grab does not end the staging: it is logged and the window is presented
                // all the same.
                if (error) {
                    qCWarning(lcCapture).noquote() << "no picture under the timed staging window:"
                                                   << foundation::errorText(error, QStringLiteral("an unknown error"));
                }
                timed.presentStaging(background);
            });
    };
    m_controller.clearScreen(nullptr, foundation::weakly(*this, grabBackground), withoutPicture);
}

// Needs both m_stagingView and m_stagingScreen set, as it dereferences them unchecked. The delayed
// callers therefore confirm first that their view is still the current one.
void TimedCapture::presentStaging(const QImage& background)
{
    m_stagingView->setBackground(background);
    // The screen's frame is converted from global to Qt coordinates, then widened to whole units,
    // so a fractional edge is still covered: a span from 0 to 1706.5 becomes 1707 wide.
    m_stagingView->present(platform::GlobalCoordinates::current().rectToQt(m_stagingScreen->frame).toAlignedRect());
    qCInfo(lcCapture) << "timed staging shown:" << (m_stagingMode == TimedCaptureMode::full ? "full" : "region")
                      << m_stagingSeconds << "s";
    // After the window, so the island stays above it.
    m_island.setTimedSetup(TimedSetupInfo{m_stagingSeconds, m_stagingMode, m_stagingScreen}, !m_island.hasTimedSetup());
    if (!background.isNull()) {
        qCInfo(lcCapture) << "timed staging shows a picture of the display beneath";
    }
}

void TimedCapture::setTimedStagingMode(TimedCaptureMode mode)
{
    if (!m_stagingView) {
        return;
    }
    m_stagingMode = mode;
    qCInfo(lcCapture) << "timed staging mode:" << (mode == TimedCaptureMode::full ? "full" : "region");
    // Saved at once, not on confirmation, so the choice is remembered even if the staging is then
    // cancelled.
    saveTimedCaptureMode(mode, foundation::standardDefaults());
    m_stagingView->setMode(mode);
    if (m_stagingScreen) {
        m_island.setTimedSetup(TimedSetupInfo{m_stagingSeconds, mode, m_stagingScreen}, !m_island.hasTimedSetup());
    }
    m_stagingView->takeKeyboard();
}

void TimedCapture::setTimedStagingSeconds(int seconds)
{
    // Zero and negative values are ignored and leave the earlier number in place; there is no
    // upper limit here.
    if (!m_stagingView || seconds <= 0) {
        return;
    }
    m_stagingSeconds = seconds;
    qCInfo(lcCapture) << "timed staging seconds:" << seconds;
    saveTimedCaptureSeconds(seconds, foundation::standardDefaults());
    if (m_stagingScreen) {
        m_island.setTimedSetup(TimedSetupInfo{seconds, m_stagingMode, m_stagingScreen}, !m_island.hasTimedSetup());
    }
    m_stagingView->takeKeyboard();
}

void TimedCapture::confirmTimedStaging()
{
    if (!m_stagingView || !m_stagingScreen) {
        return;
    }
    // Everything the countdown needs is copied first, because closing the window drops the view
    // and the screen is cleared after it. The operation is not ended: the countdown carries on
    // under the same identifier.
    const TimedCaptureMode mode = m_stagingMode;
    const int seconds = m_stagingSeconds;
    const QRectF rect = m_stagingView->selectionRect();
    const platform::ScreenRef screen = m_stagingScreen;
    platform::Preferences& preferences = foundation::standardDefaults();
    saveTimedCaptureMode(mode, preferences);
    saveTimedCaptureSeconds(seconds, preferences);
    if (mode == TimedCaptureMode::region) {
        saveTimedSelectionRect(*screen, preferences, rect);
    }
    closeStagingWindow();
    m_stagingScreen = nullptr;
    startTimedCountdown(foundation::CaptureRequest::timed(mode, seconds), rect, screen);
}

bool TimedCapture::cancelTimedStaging(bool showToast)
{
    if (!m_stagingView) {
        return false;
    }
    // Kept for the toast, since the member is cleared before the toast is shown. The return value
    // tells the caller whether there was a staging to cancel.
    const platform::ScreenRef screen = m_stagingScreen;
    closeStagingWindow();
    m_stagingScreen = nullptr;
    // busy ends, the operation is marked cancelled under a new identifier, the shelf resumes.
    m_controller.cancelRunningOperation();
    if (m_island.hasTimedSetup()) {
        m_island.setTimedSetup(std::nullopt, !showToast);
    }
    if (showToast) {
        m_island.showToast(canceledText(), QStringLiteral("xmark.circle"), screen);
    }
    qCInfo(lcCapture) << "timed staging cancelled";
    return true;
}

// Countdown ------------------------------------------------------------------------------------

void TimedCapture::startTimedCountdown(const foundation::CaptureRequest& request, std::optional<QRectF> rect,
                                       const platform::ScreenRef& screen)
{
    // Filled in as a local and stored in m_countdown only when complete; until then both tick and
    // the Esc observer find no countdown and do nothing.
    Countdown c;
    c.operation = m_controller.captureOperationID();
    c.request = request;
    // At least one second, which also keeps tick's division by the delay away from zero.
    c.request.delay = std::max(request.delay, 1);
    // confirmTimedStaging passes a rectangle in full mode as well. It is dropped here, and from
    // now on the presence of c.rect is what tells region from full screen.
    c.rect = request.kind == TimedCaptureMode::region ? rect : std::nullopt;
    c.screen = screen;
    m_countdownActive = true;
    m_triggerNow = false;
    m_countdownScreen = screen;
    // Kept as plain values so that handleDisplayChange can compare the display with how it was
    // when the countdown began.
    m_countdownSnapshot =
        Snapshot{foundation::screenDisplayID(screen), screen->frame.toAlignedRect(), screen->backingScaleFactor};
    // The user works in the previous application while the countdown runs.
    m_host.activatePreviousApplication();
    // c.rect is relative to the screen, while c.frame is its global counterpart; the overlay, the
    // flash and the last anchor use the global one.
    c.frame = c.rect ? AreaCapture::globalAnchor(screen->frame, *c.rect) : screen->frame;
    m_liveOverlay = std::make_unique<TimedLiveFrameOverlay>();
    m_liveOverlay->show(screen, c.request.delay, c.rect.has_value(), m_darkStyle && m_darkStyle(), c.frame);
    c.label =
        c.rect ? foundation::localized(QStringLiteral("截取选区")) : foundation::localized(QStringLiteral("截全屏"));
    m_island.setCountdown(TimedCountdownInfo{c.request.delay, c.request.delay, 1.0, c.label, screen},
                          !m_island.hasCountdown());
    if (m_island.hasTimedSetup()) {
        m_island.setTimedSetup(std::nullopt, false);
    }
    installEscapeMonitor();
    stopTicking();
    // Taken after the overlay and the island are set up, so the time spent on them is not counted
    // against the user.
    c.start = clock().uptime();
    // An Esc that is already down must not cancel at once; tick clears this flag when it first
    // sees the key released.
    c.escapeAtStart = m_escapeHeld && m_escapeHeld();
    c.lastShown = c.request.delay;
    m_countdown = c;
    qCInfo(lcCapture) << "timed countdown started:" << c.request.delay << "s" << (c.rect ? "region" : "full");
    m_ticker = clock().every(kTick, foundation::weakly(*this, [](TimedCapture& timed) { timed.tick(); }));
    // Run once directly, so that the first update does not wait for a whole tick interval.
    tick();
}

// The order of the checks decides who wins: a lost operation comes first, then a request to
// capture now, then Esc, then the elapsed time.
void TimedCapture::tick()
{
    if (!m_countdown) {
        return;
    }
    // c refers into m_countdown, so each branch that resets the countdown returns straight away
    // and does not touch c again.
    Countdown& c = *m_countdown;
    if (!m_countdownActive || !operationHolds(c.operation)) {
        // Another flow took over (or the canceller ran): stop without touching its state.
        stopTicking();
        removeEscapeMonitor();
        m_countdown.reset();
        return;
    }
    // Set by captureNow and acted on here, so an early capture takes the same path as one that ran
    // its full time.
    if (m_triggerNow) {
        reachZero();
        return;
    }
    // Polling the key's state works even where key presses cannot be observed, though a press that
    // begins and ends between two ticks is caught only by the observer.
    const bool held = m_escapeHeld && m_escapeHeld();
    if (held && !c.escapeAtStart) {
        cancelCountdown(true);
        return;
    }
    if (!held) {
        c.escapeAtStart = false; // released: the next press cancels
    }
    // Measured from the clock and not by counting ticks, so late or missed ticks do not stretch
    // the countdown.
    const double remaining = c.request.delay - (clock().uptime() - c.start);
    if (remaining <= 0) {
        reachZero();
        return;
    }
    // Rounded up, so the number shown is the second still running: with a delay of 5 and 2.3 s
    // gone, 2.7 remain, 3 is shown and the fraction is 0.54. The final second shows 1, never 0.
    const int left = std::clamp(int(std::ceil(remaining)), 1, c.request.delay);
    if (left != c.lastShown) {
        if (m_liveOverlay && m_liveOverlay->badgeView()) {
            m_liveOverlay->badgeView()->setSecondsLeft(left);
        }
        // Only reached when the number changes. As lastShown starts at the full delay, a 3 second
        // countdown ticks at 2 and 1 but not at 3.
        if (left <= 3) {
            foundation::lightHapticTick();
        }
        qCInfo(lcCapture) << "timed countdown:" << left;
    }
    c.lastShown = left;
    // Sent on each tick, not just when the number changes, because the fraction moves
    // continuously.
    m_island.setCountdown(TimedCountdownInfo{left, c.request.delay, remaining / c.request.delay, c.label, c.screen},
                          !m_island.hasCountdown());
}

void TimedCapture::reachZero()
{
    // Copied because the member is reset at once, while the later steps still need the request,
    // screen and rectangle. With m_countdownActive false, cancelCountdown no longer applies; from
    // here the operation identifier alone decides whether the capture goes on.
    const Countdown c = *m_countdown;
    m_countdown.reset();
    stopTicking();
    removeEscapeMonitor();
    m_countdownActive = false;
    m_triggerNow = false;
    m_countdownScreen = nullptr;
    qCInfo(lcCapture) << "timed countdown reached zero";
    // The frame, the island and whatever else of the program shows (a menu opened while counting)
    // leave the screen before the picture is taken.
    m_controller.clearScreen(
        [this] {
            m_liveOverlay.reset();
            if (m_island.hasCountdown()) {
                m_island.setCountdown(std::nullopt, false);
            }
        },
        foundation::weakly(*this, [c](TimedCapture& timed) { timed.capture(c); }),
        foundation::weakly(*this, [c](TimedCapture& timed, std::exception_ptr error) {
            // Three outcomes: an operation still held reports the failure, a cancelled one is
            // ended, and one replaced by another flow is left alone, since the controller's state
            // then belongs to that flow.
            if (timed.operationHolds(c.operation)) {
                timed.m_controller.handleCaptureFailure(error);
            } else if (timed.m_controller.cancelled()) {
                timed.m_controller.endCaptureOperation();
            }
        }));
}

void TimedCapture::capture(const Countdown& c)
{
    // Clearing the screen takes time, so the operation may have ended since zero; it is checked
    // again before the grab and once more after it.
    if (!operationHolds(c.operation)) {
        if (m_controller.cancelled()) {
            m_controller.endCaptureOperation();
        }
        return;
    }
    // The host is asked here, before the work leaves the main thread; the worker gets copies of
    // the rule, screen and rectangle and does not touch this object.
    OwnWindowRule rule;
    rule.processID = QCoreApplication::applicationPid();
    rule.onlyListed = m_host.isAboutOrFeedbackVisible();
    rule.listed = m_host.ownWindowNumbers();
    auto* service = &platform::service<platform::ScreenCapture>();
    const platform::ScreenRef screen = c.screen;
    const std::optional<QRectF> rect = c.rect;
    m_controller.offMain<QImage>(
        this, [service, screen, rect, rule] { return captureScreenImage(*service, *screen, rect, rule); },
        [this, c](QImage image, std::exception_ptr error) {
            CaptureController& controller = m_controller;
            controller.pictureTaken();
            // The pixels may arrive after a cancellation; the image is then dropped without a
            // flash, an anchor or a delivery.
            if (!controller.operationHolds(c.operation)) {
                if (controller.cancelled()) {
                    controller.endCaptureOperation();
                }
                return;
            }
            if (error) {
                controller.handleCaptureFailure(error);
                return;
            }
            CaptureDelivery delivery;
            delivery.image = image;
            delivery.quiet = c.request.quiet;
            if (c.rect) {
                // The flash starts only now that the pixels have been read, so it cannot appear in
                // the picture.
                controller.flash().flashCaptureRects({c.frame});
                controller.setLastAnchor(c.frame);
                delivery.caption =
                    foundation::localized(QStringLiteral("定时框选截图 {0} × {1}"), {image.width(), image.height()});
            } else {
                controller.flash().flashCaptureScreens({c.screen});
                controller.setLastAnchor(c.screen->frame);
                delivery.caption =
                    foundation::localized(QStringLiteral("全屏截图 {0} × {1}"), {image.width(), image.height()});
            }
            qCInfo(lcCapture).noquote() << "timed capture taken:" << delivery.caption;
            controller.deliverCapture(delivery);
        });
}

// Applies only until zero: reachZero clears m_countdownActive, after which this returns false and
// changes nothing. Its effects include resetting m_countdown, so callers must not use references
// into it afterwards.
bool TimedCapture::cancelCountdown(bool showToast)
{
    if (!m_countdownActive) {
        return false;
    }
    stopTicking();
    m_countdown.reset();
    removeEscapeMonitor();
    m_liveOverlay.reset();
    m_countdownActive = false;
    m_triggerNow = false;
    m_controller.cancelRunningOperation();
    const platform::ScreenRef screen = m_countdownScreen;
    m_countdownScreen = nullptr;
    if (m_island.hasCountdown()) {
        m_island.setCountdown(std::nullopt, !showToast);
    }
    if (showToast) {
        m_island.showToast(canceledText(), QStringLiteral("xmark.circle"), screen);
    }
    qCInfo(lcCapture) << "timed countdown cancelled";
    return true;
}

void TimedCapture::captureNow()
{
    // Ignored outside a countdown, so a stray request cannot cut the next one short.
    if (m_countdownActive) {
        m_triggerNow = true;
    }
}

// The two phases react differently: staging is rebuilt on the same display with its new geometry,
// while a countdown is cancelled on a real change, because its rectangle and frame were fixed at
// the start.
void TimedCapture::handleDisplayChange()
{
    const auto mouseScreen = [] {
        return foundation::screenContaining(platform::service<platform::Screens>().mouseLocation());
    };
    if (m_stagingView) {
        const quint32 id = foundation::screenDisplayID(m_stagingScreen);
        if (const platform::ScreenRef fresh = foundation::screenForDisplayID(id)) {
            showTimedStaging(m_stagingSeconds, m_stagingMode, fresh);
        } else {
            cancelTimedStaging(false);
            m_island.showToast(foundation::localized(QStringLiteral("显示器已断开，已取消定时截图")),
                               QStringLiteral("display"), mouseScreen());
        }
    }
    if (m_countdownActive && m_countdownSnapshot) {
        // A display that is gone yields no screen, which counts as changed. Scales within 0.01
        // count as equal, so 1.25 against 1.255 keeps counting, while 1.25 against 1.5 cancels.
        const platform::ScreenRef fresh = foundation::screenForDisplayID(m_countdownSnapshot->displayID);
        const bool same = fresh && fresh->frame.toAlignedRect() == m_countdownSnapshot->frame
            && std::abs(fresh->backingScaleFactor - m_countdownSnapshot->scale) <= 0.01;
        if (!same) {
            // Cancelled without the usual toast, because the one below names the reason. It goes
            // to the screen under the pointer, as the countdown's own may no longer exist.
            cancelCountdown(false);
            m_island.showToast(foundation::localized(QStringLiteral("显示器配置已变化，已取消定时截图")),
                               QStringLiteral("display"), mouseScreen());
        }
    }
}

void TimedCapture::installEscapeMonitor()
{
    removeEscapeMonitor();
    // Esc is only listened to, never taken: the application the user works in still gets it.
    // The observation is this object's own: it ends with it.
    const std::optional<quint32> escape = platform::keysymForKeyCode(platform::kEscapeKeyCode);
    // If Esc has no keysym here, the callback matches nothing and the polling in tick remains the
    // way to cancel.
    m_escapeWatch = platform::service<platform::GlobalInputMonitor>().observeKeyPresses([this, escape](quint32 keysym) {
        // A press of an Esc held since the start (its auto-repeat) does not cancel.
        if (escape && keysym == *escape && m_countdown && !m_countdown->escapeAtStart) {
            cancelCountdown(true);
        }
    });
    if (!m_escapeWatch) {
        qCInfo(lcCapture) << "key presses cannot be observed; the countdown watches Esc's state only";
    }
}

void TimedCapture::removeEscapeMonitor()
{
    m_escapeWatch.reset();
}

void TimedCapture::stopTicking()
{
    // 0 stands for no ticker, so repeated calls do nothing; tick, reachZero and the destructor can
    // each call this without knowing whether it has already run.
    if (m_ticker) {
        clock().cancel(m_ticker);
        m_ticker = 0;
    }
}

} // namespace vq::capture
