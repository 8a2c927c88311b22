#include "app/TimedCaptureWiring.h"

#include "app/AppLog.h"
#include "app/CaptureWiring.h"
#include "app/IslandWiring.h"
#include "app/PirkApp.h"
#include "app/ShellSettings.h"
#include "capture/CaptureController.h"
#include "capture/CaptureHost.h"
#include "capture/DisplayCapture.h"
#include "foundation/StandardDefaults.h"
#include "island/IslandController.h"
#include "platform/HotKeys.h"
#include "platform/KeyCodes.h"
#include "platform/ScreenCapture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

namespace vq {

namespace {

island::IslandController* islandController(PirkApp& app)
{
    auto* wiring = dynamic_cast<IslandWiring*>(app.island.get());
    return wiring ? &wiring->controller() : nullptr;
}

} // namespace

TimedCaptureWiring::TimedCaptureWiring(PirkApp& app, CaptureController& controller, CaptureHost& host)
    : m_app(app), m_timed(std::make_unique<TimedCapture>(controller, host, *this))
{
    QPointer<PirkApp> self(&app);
    m_timed->recordingExists = [self] { return self && self->recordingSession != nullptr; };
    m_timed->darkStyle = [] { return readSetting(standardDefaults(), ShellSettings::darkTheme); };
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    if (onX) {
        m_timed->escapeHeld = [] { return platform::service<platform::HotKeys>().isKeyDown(platform::kEscapeKeyCode); };
        // Asked for only without a compositor, away from the main thread.
        m_timed->stagingBackground = [](const platform::ScreenRef& screen) -> QImage {
            if (!screen) {
                return {};
            }
            try {
                OwnWindowRule rule;
                rule.processID = QCoreApplication::applicationPid();
                return captureScreenImage(platform::service<platform::ScreenCapture>(), *screen, std::nullopt, rule);
            } catch (const std::exception& e) {
                qCWarning(lcApp) << "no picture under the timed staging window:" << e.what();
                return {};
            }
        };
    }
}

TimedCaptureWiring::~TimedCaptureWiring() = default;

void TimedCaptureWiring::setTimedSetup(const std::optional<TimedSetupInfo>& setup, bool animated)
{
    island::IslandController* island = islandController(m_app);
    if (!island) {
        return;
    }
    if (setup) {
        island->setTimedSetup(island::IslandSlot<island::TimedSetupState>{
            {setup->seconds, quint8(setup->mode == TimedCaptureMode::full ? 1 : 0)}, setup->screen});
    } else {
        island->setTimedSetup(std::nullopt);
    }
    island->refresh(animated);
    island->raisePanel();
}

void TimedCaptureWiring::setCountdown(const std::optional<TimedCountdownInfo>& countdown, bool animated)
{
    island::IslandController* island = islandController(m_app);
    if (!island) {
        return;
    }
    if (countdown) {
        island::CountdownState state;
        state.remaining = countdown->secondsLeft;
        state.total = countdown->totalSeconds;
        state.progress = countdown->fractionLeft;
        state.actionText = countdown->label;
        island->setCountdown(island::IslandSlot<island::CountdownState>{state, countdown->screen});
    } else {
        island->setCountdown(std::nullopt);
    }
    island->refresh(animated);
    island->raisePanel();
}

bool TimedCaptureWiring::hasTimedSetup() const
{
    island::IslandController* island = islandController(m_app);
    return island && island->slots().timedSetup().has_value();
}

bool TimedCaptureWiring::hasCountdown() const
{
    island::IslandController* island = islandController(m_app);
    return island && island->slots().countdown().has_value();
}

void TimedCaptureWiring::dismissCapturedActions()
{
    if (island::IslandController* island = islandController(m_app)) {
        island->dismissCapturedActions(false);
    }
}

void TimedCaptureWiring::showToast(const QString& text, const QString& symbol, const platform::ScreenRef& screen)
{
    qCInfo(lcApp).noquote() << "timed capture toast:" << text;
    if (m_app.island) {
        m_app.island->showToast(text, symbol, screen);
    } else {
        m_app.captureToast().show(text, std::nullopt, 1.45);
    }
}

// The application's side ------------------------------------------------------------------------

TimedCapture* PirkApp::timedCapture() const
{
    return m_capture ? &m_capture->timed() : nullptr;
}

void PirkApp::beginTimedCapture()
{
    cancelPendingMenuPresentation();
    dismissPopup();
    if (TimedCapture* timed = timedCapture()) {
        timed->beginTimedCapture();
    }
}

} // namespace vq
