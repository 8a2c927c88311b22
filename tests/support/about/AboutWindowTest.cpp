// The About window: where it opens, the version copy, the check button's busy state, its keys.
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "support/SupportSettings.h"
#include "support/about/AboutPlacement.h"
#include "support/about/AboutTactileButton.h"
#include "support/about/AboutVersionPillButton.h"
#include "support/about/ProductAboutController.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::support;

TEST(AboutPlacement, CentresButKeepsItsDistanceFromTheEdges)
{
    struct Case {
        const char* name;
        QRectF visible;
        QSizeF frame;
        QPointF origin;
    };
    // Horizontally the window is simply centred: (1000 - 448) / 2 = 276, and 100 + (1920 - 448) /
    // 2 = 836 in the last row. In the second row y is 444 - 434 - 12 = -2, so the top may leave
    // the area to keep the bottom's distance.
    const Case cases[] = {
        // Free height 100: offset 76, so the top sits 76 below the area's top and the bottom 24 above its bottom.
        {"100 taller", {0, 30, 1000, 534}, {448, 434}, {276, 30 + 76}},
        // Free height 10: offset 0; centring would leave 5 below, so the bottom keeps 12.
        {"10 taller", {0, 0, 1000, 444}, {448, 434}, {276, -2}},
        {"tall screen: centred", {100, 0, 1920, 1200}, {448, 434}, {836, 383}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aboutWindowOrigin(c.visible, c.frame), c.origin);
    }
}

// The fakes are in place before a test body builds its window. GoogleTest makes a new fixture for
// each test, so stored settings do not carry over.
struct AboutFixture : testing::Test {
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    platform::ScopedService<platform::Clock> g1{clock};
    platform::ScopedService<platform::Clipboard> g2{clipboard};
    platform::ScopedService<platform::Preferences> g3{preferences};
};

TEST_F(AboutFixture, CopiesTheVersionAndShowsItForAMomentAfterTheLastClick)
{
    ProductAboutController about(true, false);
    AboutVersionPillButton* pill = about.versionPill();
    // Kept to show at the end that the pill returns to its former width once the copied text goes.
    const int plainWidth = pill->sizeHint().width();
    EXPECT_GE(plainWidth, 96);

    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_TRUE(clipboard->read(QStringLiteral("text/plain")).value_or("").startsWith("Vorquell "));
    EXPECT_TRUE(pill->showingCopied());
    EXPECT_GE(pill->sizeHint().width(), 96);

    clock->advance(1.0);
    QTest::mouseClick(pill, Qt::LeftButton); // restarts the 1.25 s
    clock->advance(1.0);
    EXPECT_TRUE(pill->showingCopied());
    // The second click came at 1.0 s, so at 2.0 s the pill still shows the copy, although the
    // first click's time ran out at 1.25 s. Another 0.3 s makes 1.3 s since the last click, just
    // past the limit.
    clock->advance(0.3);
    EXPECT_FALSE(pill->showingCopied());
    EXPECT_EQ(pill->sizeHint().width(), plainWidth);
}

TEST_F(AboutFixture, CheckButtonFollowsTheRunningCheckAndButtonsReachTheirCallbacks)
{
    // The first argument is the stored choice for automatic checks, the second whether a check is
    // running; hence the switch starts off and the button starts busy.
    ProductAboutController about(false, true);
    // Without a feed the switch is disabled, and the click further down would do nothing.
    about.setHasUpdateFeed(true);
    AboutTactileButton* check = about.checkUpdatesButton();
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(check->text(), QStringLiteral("正在检查更新…"));
    EXPECT_EQ(check->accessibleName(), check->text());
    EXPECT_FALSE(about.autoUpdateSwitch()->isChecked());

    about.setCheckingUpdates(false);
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(check->text(), QStringLiteral("检查更新…"));

    int checks = 0;
    // Optional, so that no signal at all can be told from a signal carrying false.
    std::optional<bool> toggled;
    QObject::connect(&about, &ProductAboutController::checkUpdatesRequested, [&] { ++checks; });
    QObject::connect(&about, &ProductAboutController::automaticChecksToggled, [&](bool on) { toggled = on; });
    QTest::mouseClick(check, Qt::LeftButton);
    about.autoUpdateSwitch()->click();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(toggled, true);

    // Showing the stored state again is not the user's change.
    toggled.reset();
    // The click above turned the switch on, so this is a real change of state that must still go
    // unreported.
    about.setAutomaticChecks(false);
    EXPECT_FALSE(toggled.has_value());
}

// A build without an update feed never checks: its switch cannot claim that it does.
TEST_F(AboutFixture, WithoutAnUpdateFeedTheSwitchShowsOffAndCannotBeTurnedOn)
{
    ProductAboutController about(true, false);
    about.setHasUpdateFeed(false);
    QCheckBox* toggle = about.autoUpdateSwitch();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(toggle->toolTip().isEmpty());
    std::optional<bool> toggled;
    QObject::connect(&about, &ProductAboutController::automaticChecksToggled, [&](bool on) { toggled = on; });
    // Qt ignores click() on a disabled button, so neither the state nor the signal may change.
    toggle->click();
    // The choice is taken in but not shown while there is no feed; the switch displays the stored
    // choice and the presence of a feed combined.
    about.setAutomaticChecks(true);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(toggled.has_value());

    // The stored choice comes back once a feed is known.
    about.setHasUpdateFeed(true);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggled.has_value());
}

TEST_F(AboutFixture, EscapeAndCtrlWCloseOtherKeysDoNot)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    // The modifiers must match exactly: Ctrl+Shift+W contains Ctrl+W and still leaves the window
    // open.
    const Case cases[] = {
        {"Esc", Qt::Key_Escape, Qt::NoModifier, true},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, true},
        {"Ctrl+Shift+W", Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"plain w", Qt::Key_W, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each row, since the closing rows hide theirs.
        ProductAboutController about(true, false);
        about.show();
        about.activateWindow();
        // Key handling depends on the window being active, so a window that fails to activate ends
        // the test here instead of giving a misleading result.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
        QTest::keyClick(&about, c.key, c.modifiers);
        EXPECT_EQ(about.isVisible(), !c.closes);
    }
}

TEST_F(AboutFixture, DarkPreferenceRepaintsAnOpenWindow)
{
    ProductAboutController about(true, false);
    const QColor light = about.palette().color(QPalette::Window);
    EXPECT_EQ(light, QColor(0xF9, 0xFA, 0xFC));
    preferences->setValue(SupportSettings::darkTheme.key, true);
    // No event loop runs between the write and this line, so the window must react to the
    // preference change directly, within setValue.
    EXPECT_EQ(about.palette().color(QPalette::Window), QColor(0x1C, 0x1E, 0x23));
    EXPECT_TRUE(about.checkUpdatesButton()->darkAppearance);
}
