/*
 * Connects the timed capture to the shell: the constructor supplies its checks and image source,
 * and the overrides pass its set-up, countdown and toasts to the island. The island can be absent,
 * so each override looks it up anew; state changes are then dropped, queries answer false and
 * toasts go to the capture toast instead.
 */
#include "app/TimedCaptureWiring.h"

#include "app/AppLog.h"
#include "app/ShellPeers.h"
#include "app/ShellSettings.h"
#include "capture/CaptureController.h"
#include "capture/CaptureHost.h"
#include "capture/DisplayCapture.h"
#include "foundation/StandardDefaults.h"
#include "foundation/Weakly.h"
#include "platform/HotKeys.h"
#include "platform/KeyCodes.h"
#include "platform/ScreenCapture.h"
#include "shelf/controller/ShelfSettings.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace vq::app {

// The flow receives this object as its island while construction is still under way; m_peers is
// declared before m_timed and so is already set by then.
TimedCaptureWiring::TimedCaptureWiring(ShellPeers& peers, capture::CaptureController& controller,
                                       capture::CaptureHost& host)
    : m_peers(peers), m_timed(std::make_unique<capture::TimedCapture>(controller, host, *this))
{
    // The timed capture is this wiring's, and the peers outlive both.
    m_timed->setRecordingCheck([peers = &peers] { return peers->recording() != nullptr; });
    // The preference is read on each call, so a changed style needs no notification.
    m_timed->setDarkStyleCheck(
        [] { return readSetting(foundation::standardDefaults(), shelf::ShelfSettings::darkCord); });
    // The Esc polling and the staging background are supplied on X11 only; on other platforms
    // neither is set.
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    if (onX) {
        m_timed->setEscapeCheck(
            [] { return platform::service<platform::HotKeys>().isKeyDown(platform::kEscapeKeyCode); });
        // Asked for only without a compositor, away from the main thread.
        m_timed->setStagingBackgroundSource([](const platform::ScreenRef& screen) -> QImage {
            // A null image stands for "no picture", both for a missing screen here and for a
            // failed capture below.
            if (!screen) {
                return {};
            }
            // Capture failures are reported by exception. Catching them here keeps them from
            // escaping into the thread that asked for the picture.
            try {
                capture::OwnWindowRule rule;
                rule.processID = QCoreApplication::applicationPid();
                return capture::captureScreenImage(platform::service<platform::ScreenCapture>(), *screen, std::nullopt,
                                                   rule);
            } catch (const std::exception& e) {
                qCWarning(lcApp) << "no picture under the timed staging window:" << e.what();
                return {};
            }
        });
    }
}

TimedCaptureWiring::~TimedCaptureWiring() = default;

void TimedCaptureWiring::setTimedSetup(const std::optional<capture::TimedSetupInfo>& setup, bool animated)
{
    if (IslandPort* island = m_peers.island()) {
        island->setTimedSetup(setup, animated);
    }
}

void TimedCaptureWiring::setCountdown(const std::optional<capture::TimedCountdownInfo>& countdown, bool animated)
{
    if (IslandPort* island = m_peers.island()) {
        island->setCountdown(countdown, animated);
    }
}

// False also covers a missing island, so a set-up sent while there was none is not reported as
// present.
bool TimedCaptureWiring::hasTimedSetup() const
{
    const IslandPort* island = m_peers.island();
    return island && island->hasTimedSetup();
}

bool TimedCaptureWiring::hasCountdown() const
{
    const IslandPort* island = m_peers.island();
    return island && island->hasCountdown();
}

void TimedCaptureWiring::dismissCapturedActions()
{
    if (IslandPort* island = m_peers.island()) {
        island->dismissCapturedActions();
    }
}

void TimedCaptureWiring::showToast(const QString& text, const QString& symbol, const platform::ScreenRef& screen)
{
    qCInfo(lcApp).noquote() << "timed capture toast:" << text;
    if (IslandPort* island = m_peers.island()) {
        island->showToast(text, symbol, screen);
    } else {
        // The fallback takes the text alone: the symbol and the chosen screen are not passed on.
        m_peers.captureToast().show(text, std::nullopt, 1.45);
    }
}

} // namespace vq::app
