/*
 * Runs one scrolling capture at a time. start() builds a Host, which ties a scroll::CaptureSession
 * to the HUD, the island, the toast and the capture controller; the session calls the Host for
 * frames, display and delivery. Stop, cancel, pause and speed changes travel the other way, as
 * flags set in the session's Requests for it to pick up. Grabs and other slow work run on the
 * thread pool and come back to the main thread through offMainThen. At the end the Host marks
 * itself as ended at once and is deleted on a later turn of the event loop.
 */
#include "app/ScrollingControls.h"

#include "app/AppLog.h"
#include "app/CaptureToast.h"
#include "app/ShellPeers.h"
#include "capture/CaptureController.h"
#include "capture/CapturedScreen.h"
#include "capture/DisplayCapture.h"
#include "capture/SpectrumGradient.h"
#include "capture/window/WindowStyling.h"
#include "foundation/Localized.h"
#include "foundation/MemoryRelief.h"
#include "foundation/StandardDefaults.h"
#include "foundation/Weakly.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/SessionEvents.h"
#include "scroll/CaptureSession.h"
#include "scroll/ScrollCaptureHUDController.h"
#include "scroll/ScrollFrameBorderView.h"
#include "skin/FloatingWindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace vq::app {

namespace {

QGradientStops spectrumStops()
{
    QGradientStops stops;
    const auto& colours = capture::spectrumGradientColors();
    const auto& locations = capture::spectrumGradientLocations();
    // Colours and locations are paired by index up to the shorter list; a surplus entry in either
    // is ignored.
    for (qsizetype i = 0; i < std::min(colours.size(), locations.size()); ++i) {
        stops.append({locations[i], colours[i]});
    }
    return stops;
}

// Runs work on the pool and done on the main thread while the owner lives. The worker never looks
// at the owner: it posts to the application, which outlives every task, and the owner, held
// weakly, is reached on the main thread if it is still there.
void offMainThen(ScrollingControls& owner, std::function<void()> work, std::function<void()> done)
{
    auto back = foundation::weakly(owner, [done = std::move(done)](ScrollingControls&) { done(); });
    QThreadPool::globalInstance()->start([work = std::move(work), back = std::move(back)]() mutable {
        // work must not let an exception out, since on a pool thread that would end the program.
        // grabFrame catches inside its own work and passes the exception on as a pointer.
        work();
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(back), Qt::QueuedConnection);
    });
}

// rect (top-down points on a display whose y-up global frame is screen) in global y-up points.
QRectF globalRegion(const QRectF& screen, const QRectF& rect)
{
    // On a screen at the origin and 1080 high, a rect with y 100 and height 200 ends at 300 from
    // the top, so its global y is 1080 - 300 = 780, its lower edge. In the y-up frame, bottom() of
    // the screen, which is y + height, is the upper edge.
    return QRectF(screen.x() + rect.x(), screen.bottom() - rect.bottom(), rect.width(), rect.height());
}

// A picked window's long image gets the rounded corners and shadow of a window capture; a
// region's is delivered as joined.
std::function<QImage(const QImage&)> windowStyle(std::optional<bool> withShadow, double scale)
{
    // Unset and false differ: unset gives an empty function and no styling, while false still
    // styles the window image, with the shadow turned off.
    if (!withShadow) {
        return {};
    }
    return [shadow = *withShadow, scale](const QImage& image) {
        return capture::stylizeWindowImage(image, shadow, true, scale);
    };
}

} // namespace

// One running session and what it reaches of the program: frames through the capture service,
// the island, the capture toast and the capture operation's delivery.
class ScrollingControls::Host final : public scroll::CaptureSessionHost {
public:
    // Members are initialised in the order of their declaration, so m_region is ready before m_hud
    // and m_session, which are built from it. entry.screen is dereferenced here;
    // ScrollingControls::start turns a null one away first.
    Host(ScrollingControls& owner, capture::CaptureController& controller, const capture::CapturedScreen& entry,
         const QRectF& rect, const QImage& firstFrame, std::optional<bool> windowShadow)
        : m_owner(owner), m_controller(&controller), m_screen(entry.screen), m_display(entry.display), m_rect(rect),
          m_region(globalRegion(entry.screen->frame, rect)), m_hud(std::make_unique<scroll::ScrollCaptureHUDController>(
                                                                 m_region, entry.screen->frame, true, spectrumStops())),
          m_session(std::make_unique<scroll::CaptureSession>(
              *this, firstFrame, m_region, windowStyle(windowShadow, entry.screen->backingScaleFactor)))
    {
        using Hud = scroll::ScrollCaptureHUDController;
        // The lambdas may hold this because the HUD belongs to the host: its destruction ends the
        // connections. The requests go through the owner's public methods, so the owner's signals
        // are emitted for the HUD's buttons too.
        QObject::connect(m_hud.get(), &Hud::doneRequested, &m_owner, [this] { m_owner.requestStop(); });
        QObject::connect(m_hud.get(), &Hud::cancelRequested, &m_owner, [this] { m_owner.requestCancel(); });
        QObject::connect(m_hud.get(), &Hud::pauseToggleRequested, &m_owner, [this] { m_owner.requestPauseToggle(); });
        QObject::connect(m_hud.get(), &Hud::speedSelected, &m_owner,
                         [this](int speed) { m_owner.setSpeed(static_cast<ScrollAutoSpeed>(speed)); });
    }

    void start()
    {
        m_hud->show();
        m_hud->installKeyHandlers();
        m_session->start();
    }

    // The flags live inside the session and go with it, so the owner tests hasSession() before it
    // writes to them.
    scroll::Requests& requests() { return m_session->requests(); }
    bool ended() const { return m_ended; }

    // The display moved: the frame follows when the screen kept its size and scale.
    bool followDisplay()
    {
        for (const platform::ScreenRef& screen : platform::service<platform::Screens>().screens()) {
            if (!screen || screen->displayNumber != m_screen->displayNumber) {
                continue;
            }
            // The origin is left out of the comparison because a move is what is being followed. A
            // display going from x 0 to x 1920 at the same size is followed; one going from 1920
            // to 1680 points wide, or from scale 1 to 2, returns false, as does a display no
            // longer listed. The owner then stops the session.
            const bool same = std::abs(screen->frame.width() - m_screen->frame.width()) <= 0.5
                && std::abs(screen->frame.height() - m_screen->frame.height()) <= 0.5
                && std::abs(screen->backingScaleFactor - m_screen->backingScaleFactor) <= 0.01;
            if (!same) {
                return false;
            }
            // m_rect is measured from the display's own corner and stays valid. Only the global
            // region is derived again, and both the HUD and the session have to get it.
            m_screen = screen;
            m_region = globalRegion(screen->frame, m_rect);
            m_hud->relayout(m_region, screen->frame);
            m_session->setRegion(m_region);
            return true;
        }
        return false;
    }

    // Takes one picture of the region and hands it to done later, on the main thread. With
    // something in the way, the controller clears the screen first and then runs grab; otherwise
    // grab runs at once. done gets either an image or an exception, and is not called when the
    // owner has gone in the meantime.
    void grabFrame(std::function<void(QImage, std::exception_ptr)> done) override
    {
        // X11 cannot leave windows out of a picture: the frame lies outside the region, and
        // the island or a toast over the region leaves the screen for the grab.
        const std::optional<QRectF> island = islandFrame();
        skin::FloatingWindow* toast = m_owner.m_peers ? m_owner.m_peers->captureToast().panel() : nullptr;
        // The island counts only when it overlaps the region; the toast counts whenever it is
        // visible, wherever it stands.
        const bool clear = (island && island->intersects(m_region)) || (toast && toast->isVisible());
        const platform::ScreenRef screen = m_screen;
        const platform::CaptureDisplay display = m_display;
        const QRectF rect = m_rect;
        capture::OwnWindowRule rule;
        rule.processID = QCoreApplication::applicationPid();
        QPointer<capture::CaptureController> controller = m_controller;
        // Two callbacks need done, grab and the error callback of clearScreen, so it is shared
        // instead of moved into one of them.
        auto finished = std::make_shared<std::function<void(QImage, std::exception_ptr)>>(std::move(done));
        // The grab may wait for the screen to clear past the end of this host (a cancel while the
        // island hides): it holds only the owner, weakly, never the host.
        auto grab = [owner = QPointer<ScrollingControls>(&m_owner), screen, display, rect, rule, controller, clear,
                     done = finished]() mutable {
            if (!owner) {
                return;
            }
            // Shared by the two lambdas below. The worker writes them before the queued call is
            // posted and the main thread reads them after it, so they need no lock.
            auto image = std::make_shared<QImage>();
            auto thrown = std::make_shared<std::exception_ptr>();
            offMainThen(
                *owner,
                [image, thrown, screen, display, rect, rule] {
                    // An exception cannot cross to the main thread by itself: it is kept here and
                    // reaches done next to a null image.
                    try {
                        *image = capture::captureScreenRegion(platform::service<platform::ScreenCapture>(), display,
                                                              *screen, rect, rule);
                    } catch (...) {
                        *thrown = std::current_exception();
                    }
                },
                [image, thrown, controller, clear, done = std::move(done)] {
                    // The counterpart of clearScreen: called only when the screen was cleared, and
                    // after a failed grab as well. The controller may have gone while the worker
                    // ran, hence the test.
                    if (clear && controller) {
                        controller->pictureTaken();
                    }
                    (*done)(*image, *thrown);
                });
        };
        // Without a controller there is nothing to clear the screen with, and the grab goes ahead
        // as things stand. If clearing fails, grab does not have to run for done to be called: the
        // error goes there directly.
        if (clear && controller) {
            controller->clearScreen(nullptr, std::move(grab),
                                    [finished](std::exception_ptr error) { (*finished)(QImage(), error); });
        } else {
            grab();
        }
    }

    void runOffMain(std::function<void()> work, std::function<void()> done) override
    {
        offMainThen(m_owner, std::move(work), std::move(done));
    }

    // Read from the owner at each call, so the session sees a speed chosen while it runs.
    int speedIndex() const override { return static_cast<int>(m_owner.m_speed); }

    void showState(int frames, int height, const QImage& latest, bool paused) override
    {
        // Once the HUD is dismissed its frame view is left alone, while the island still gets the
        // state.
        if (!m_hud->dismissed()) {
            m_hud->frameView()->setPaused(paused);
        }
        if (IslandPort* island = islandPort()) {
            island->setScrolling(frames, height, latest, paused, m_owner.m_speed, m_screen);
        }
    }

    void pulse() override
    {
        if (!m_hud->dismissed()) {
            m_hud->frameView()->pulse();
        }
    }

    void showToast(const QString& text, double seconds) override
    {
        qCInfo(lcApp).noquote() << "capture toast:" << seconds << text;
        if (m_owner.m_peers) {
            m_owner.m_peers->captureToast().show(text, m_hud->worldRect(), seconds);
        }
    }

    std::optional<QRectF> islandFrame() const override
    {
        IslandPort* island = islandPort();
        return island ? island->visibleFrame() : std::nullopt;
    }

    void deliver(const QImage& image, const QString& text, const std::optional<QString>& notice) override
    {
        // With the controller gone nobody can take the image, and it is dropped.
        if (!m_controller) {
            return;
        }
        capture::CaptureDelivery delivery;
        delivery.image = image;
        delivery.caption = text;
        delivery.toastText = notice;
        // The anchor is the region where it is now, after any move of the display, and is set
        // before the image is handed over.
        m_controller->setLastAnchor(m_region);
        m_controller->deliverCapture(delivery);
    }

    void cancelled() override
    {
        // A cancel delivers nothing, so the capture operation has to be ended here; otherwise it
        // would stay busy.
        if (m_controller) {
            m_controller->endCaptureOperation();
        }
        if (IslandPort* island = islandPort()) {
            island->showToast(foundation::localized(QStringLiteral("已取消长截图")), QStringLiteral("xmark.circle"),
                              m_screen);
        }
    }

    void finished() override
    {
        // Set first: from here hasSession() is false, so late requests set no flags and a new
        // session may start before this host is deleted.
        m_ended = true;
        m_hud->dismiss();
        if (IslandPort* island = islandPort()) {
            island->clearScrolling();
        }
        foundation::relieveMallocPressure();
        // The session is inside its own call: it goes at the next turn of the event loop.
        // Queued on the owner, the call goes with it when the owner is deleted first.
        QMetaObject::invokeMethod(
            &m_owner,
            [&owner = m_owner] {
                // A new session may have replaced this host before the queued call runs. The
                // replacement has not ended, so the test keeps it from being deleted in place of
                // the old one.
                if (owner.m_host && owner.m_host->ended()) {
                    owner.m_host.reset();
                }
            },
            Qt::QueuedConnection);
    }

private:
    IslandPort* islandPort() const { return m_owner.m_peers ? m_owner.m_peers->island() : nullptr; }

    ScrollingControls& m_owner;
    QPointer<capture::CaptureController> m_controller;
    platform::ScreenRef m_screen;
    platform::CaptureDisplay m_display;
    // Top-down points from the display's corner, fixed for the whole session; m_region is the same
    // area in global y-up points and changes when the display moves.
    QRectF m_rect;
    QRectF m_region;
    std::unique_ptr<scroll::ScrollCaptureHUDController> m_hud;
    // Declared after m_hud and therefore destroyed before it, so the HUD that the session's
    // callbacks draw on outlives the session.
    std::unique_ptr<scroll::CaptureSession> m_session;
    bool m_ended = false;
};

ScrollingControls::ScrollingControls(ShellPeers* peers)
    : m_peers(peers), m_speed(scrollAutoSpeedFromStored(
                          platform::readSetting(foundation::standardDefaults(), ShellSettings::scrollAutoSpeed)))
{
}

// Defined here because the header only declares Host, and unique_ptr needs the complete type to
// delete it.
ScrollingControls::~ScrollingControls() = default;

// A value out of range is clamped: 7 becomes index 3 and is stored as 4.0. The table must keep the
// order of the enum, since the number is stored and not the index; the constructor turns it back
// with scrollAutoSpeedFromStored. The signal goes out even if the speed is the same as before.
void ScrollingControls::setSpeed(ScrollAutoSpeed speed)
{
    static constexpr double kStored[] = {0.5, 1.0, 2.0, 4.0};
    const int index = std::clamp(static_cast<int>(speed), 0, 3);
    m_speed = static_cast<ScrollAutoSpeed>(index);
    platform::writeSetting(foundation::standardDefaults(), ShellSettings::scrollAutoSpeed, kStored[index]);
    if (hasSession()) {
        // Raised after m_speed is set, because the session gets the new speed through
        // speedIndex().
        m_host->requests().speedChanged = true;
    }
    Q_EMIT speedChanged(m_speed);
}

void ScrollingControls::forgetSpeed()
{
    m_speed = ScrollAutoSpeed::normal;
}

bool ScrollingControls::hasSession() const
{
    // A host that has ended but still waits for its deletion does not count.
    return m_host && !m_host->ended();
}

void ScrollingControls::start(capture::CaptureController& controller, const capture::CapturedScreen& entry,
                              const QRectF& rect, const QImage& firstFrame, std::optional<bool> windowShadow)
{
    // The capture operation is already under way when this is called, so turning the region down
    // has to end it as well, whether a session is running or the entry has no screen.
    if (hasSession() || !entry.screen) {
        qCWarning(lcApp) << "a scrolling capture is already running; the new region is dropped";
        controller.endCaptureOperation();
        return;
    }
    followDisplays();
    m_host = std::make_unique<Host>(*this, controller, entry, rect, firstFrame, windowShadow);
    m_host->start();
}

// Connects at the first start and only once; a second set of connections would handle each event
// twice. They stay for the life of this object, and between sessions the handlers do nothing.
void ScrollingControls::followDisplays()
{
    if (m_followsDisplays) {
        return;
    }
    m_followsDisplays = true;
    connect(&platform::service<platform::Screens>(), &platform::Screens::screensChanged, this, [this] {
        if (hasSession() && !m_host->followDisplay()) {
            stopForScreenChange();
        }
    });
    auto& session = platform::service<platform::SessionEvents>();
    connect(&session, &platform::SessionEvents::aboutToSleep, this, &ScrollingControls::stopForScreenChange);
    connect(&session, &platform::SessionEvents::screenLocked, this, &ScrollingControls::stopForScreenChange);
}

// stop ends the session just as a request from the user does; screenChangeStop beside it records
// why. Sleep, a locked screen and a display that cannot be followed all come here.
void ScrollingControls::stopForScreenChange()
{
    if (hasSession()) {
        m_host->requests().screenChangeStop = true;
        m_host->requests().stop = true;
    }
}

// Only raises a flag, and the session acts on it when it next looks. As with cancel and pause
// below, the signal is emitted without a session too, so a listener must not take it as a sign
// that one is running.
void ScrollingControls::requestStop()
{
    if (hasSession()) {
        m_host->requests().stop = true;
    }
    Q_EMIT stopRequested();
}

void ScrollingControls::requestCancel()
{
    if (hasSession()) {
        m_host->requests().cancel = true;
    }
    Q_EMIT cancelRequested();
}

void ScrollingControls::requestPauseToggle()
{
    if (hasSession()) {
        m_host->requests().togglePause = true;
    }
    Q_EMIT pauseToggleRequested();
}

} // namespace vq::app
