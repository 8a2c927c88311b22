/*
 * Gives a test fixture a complete set of fake services, installed for as long as the fixture
 * lives. Each fake is created first and then handed to a ScopedService guard, so the shell finds
 * it through the platform while the test drives the same object through the member. A shell built
 * inside a test body is destroyed before the fixture, so the fakes outlive it.
 */
#pragma once

// Every service the shell reaches, as fakes installed while a test's fixture lives, and alerts
// that answer at once (their error texts collected in errors). Fixtures derive from it, so the
// fakes read as the fixture's own members.
#include "app/ShellAlerts.h"
#include "platform/FakeClipboard.h"
#include "platform/DesktopSpaces.h"
#include "platform/FakeClock.h"
#include "platform/FakeGlobalInputMonitor.h"
#include "platform/FakeHaptics.h"
#include "platform/FakeHotKeys.h"
#include "platform/FakeLoginItem.h"
#include "platform/FakeNotifications.h"
#include "platform/FakeScreenCapture.h"
#include "platform/FakeScreens.h"
#include "platform/FakeSoundOutput.h"
#include "platform/FakeWorkspace.h"
#include "platform/Preferences.h"
#include "platform/SessionEvents.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace vq::app::test {

struct ShellFakes {
    // One 1440 × 900 display with the pointer in its middle.
    ShellFakes()
    {
        // Members are initialised before this body runs, so the display goes to a service that is
        // already installed. A derived fixture's constructor runs later and can replace the
        // layout.
        screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, 1440, 900))});
        screens->setMouseLocation(QPointF(700, 450));
    }

    // The fakes have to be declared above the guards: the guards' initialisers read these
    // pointers, and members are initialised in the order of declaration.
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    std::shared_ptr<platform::FakeHotKeys> hotKeys = std::make_shared<platform::FakeHotKeys>();
    std::shared_ptr<platform::FakeScreens> screens = std::make_shared<platform::FakeScreens>();
    std::shared_ptr<platform::FakeScreenCapture> capture = std::make_shared<platform::FakeScreenCapture>();
    std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
    std::shared_ptr<platform::FakeNotifications> notifications = std::make_shared<platform::FakeNotifications>();
    std::shared_ptr<platform::FakeSessionEvents> session = std::make_shared<platform::FakeSessionEvents>();
    std::shared_ptr<platform::FakeLoginItem> loginItem = std::make_shared<platform::FakeLoginItem>();
    std::shared_ptr<platform::FakeWorkspace> workspace = std::make_shared<platform::FakeWorkspace>();
    std::shared_ptr<platform::FakeDesktopSpaces> spaces = std::make_shared<platform::FakeDesktopSpaces>();
    // Guards are destroyed before the fakes, in reverse order, so each fake is still held here
    // when its guard goes.
    platform::ScopedService<platform::Clock> clockGuard{clock};
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    platform::ScopedService<platform::HotKeys> hotKeysGuard{hotKeys};
    platform::ScopedService<platform::Screens> screensGuard{screens};
    platform::ScopedService<platform::ScreenCapture> captureGuard{capture};
    platform::ScopedService<platform::Clipboard> clipboardGuard{clipboard};
    platform::ScopedService<platform::Notifications> notificationsGuard{notifications};
    platform::ScopedService<platform::SessionEvents> sessionGuard{session};
    platform::ScopedService<platform::LoginItem> loginGuard{loginItem};
    platform::ScopedService<platform::Workspace> workspaceGuard{workspace};
    platform::ScopedService<platform::DesktopSpaces> spacesGuard{spaces};
    // This fake and the two after it have no member of their own, so a test cannot reach them
    // through the fixture.
    platform::ScopedService<platform::SoundOutput> soundGuard{std::make_shared<platform::FakeSoundOutput>()};
    platform::ScopedService<platform::Haptics> hapticsGuard{std::make_shared<platform::FakeHaptics>()};
    platform::ScopedService<platform::GlobalInputMonitor> inputGuard{
        std::make_shared<platform::FakeGlobalInputMonitor>()};
    // Declared before alerts, so the list exists for as long as the runner that appends to it.
    QStringList errors;
    // The first runner captures this, so a copied fixture would still report into the original's
    // errors. The second returns true and the third an empty optional, so neither waits for a
    // user.
    ScopedShellAlertRunners alerts{
        {[this](const QString& text) { errors.append(text); },
         [](const QString&, const QString&, const QString&, const QString&) { return true; },
         [](const QString&, const QString&, const QString&, const QString&) { return std::optional<QString>(); }}};
};

} // namespace vq::app::test
