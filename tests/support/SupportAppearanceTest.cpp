/*
 * Checks how the dark theme preference and the desktop's own setting combine, and that a change in
 * either reaches an open window. An in-memory preference store and a fake desktop are installed as
 * services, and the test then changes them directly.
 */
#include "platform/DesktopAppearance.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "support/SupportAppearance.h"
#include "support/SupportSettings.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace vq;

TEST(SupportAppearance, PreferenceOrDesktopMakesItDarkAndChangesReachTheWindow)
{
    auto preferences = std::make_shared<platform::MemoryPreferences>();
    auto desktop = std::make_shared<platform::FakeDesktopAppearance>();
    platform::ScopedService<platform::Preferences> g1(preferences);
    platform::ScopedService<platform::DesktopAppearance> g2(desktop);

    struct Case {
        bool preference, desktopDark, dark;
    };
    // Dark is the logical OR of the two sources; the four cases are its whole truth table.
    for (const Case c :
         {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}, Case{true, true, true}}) {
        preferences->setValue(support::SupportSettings::darkTheme.key, c.preference);
        desktop->setPrefersDark(c.desktopDark);
        EXPECT_EQ(support::isSupportWindowDark(), c.dark) << c.preference << c.desktopDark;
    }

    QWidget window;
    int refreshes = 0;
    auto refresh = [&] { support::applyWindowAppearancePreference(&window, [&] { ++refreshes; }); };
    support::onSupportAppearanceChanged(&window, refresh);
    // The last case above left both sources dark. Here the preference stays on while the desktop
    // turns light, so the preference alone must keep the window dark.
    preferences->setValue(support::SupportSettings::darkTheme.key, true);
    desktop->setPrefersDark(false);
    EXPECT_TRUE(window.property("vorquellDark").toBool());
    preferences->setValue(support::SupportSettings::darkTheme.key, false);
    EXPECT_FALSE(window.property("vorquellDark").toBool()) << "turning the preference off follows the desktop at once";
    // The preference is off by now, so this dark result can come from the desktop alone.
    desktop->setPrefersDark(true);
    EXPECT_TRUE(window.property("vorquellDark").toBool());
    preferences->setValue(QStringLiteral("unrelated"), 1);
    EXPECT_EQ(refreshes, 4); // four relevant changes, the unrelated key ignored

    // No window yet: the refresh still runs.
    int noWindow = 0;
    support::applyWindowAppearancePreference(nullptr, [&] { ++noWindow; });
    EXPECT_EQ(noWindow, 1);
}
