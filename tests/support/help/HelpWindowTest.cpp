// The help window: its sections with the live values, the sidebar, switching and re-rendering.
#include "foundation/Localized.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "support/SupportSettings.h"
#include "support/help/ProductHelpController.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::support;

namespace {

// Gives the tests two shortcut rows, each as name then key: one with a key combination, the other
// with the text 未设置 in the key's place, so the manual is tried with both kinds.
HelpShortcutRows rows()
{
    return {{QStringLiteral("框选截图"), QStringLiteral("Ctrl+Alt+S")},
            {QStringLiteral("滚动长截图"), QStringLiteral("未设置")}};
}

} // namespace

TEST(HelpWindow, ManualCarriesTheLiveValues)
{
    const QList<HelpSection> manual = helpManual(rows(), QStringLiteral("Shots"), QStringLiteral("Clips"));
    // An assertion that stops the test, because at(5) below would run past the end of a shorter
    // list.
    ASSERT_EQ(manual.size(), 7);
    QString all;
    for (const HelpSection& section : manual) {
        for (const auto& [title, body] : section.items) {
            EXPECT_FALSE(body.isEmpty()) << title.toStdString();
            all += body + QLatin1Char('\n');
        }
    }
    EXPECT_TRUE(all.contains(QStringLiteral("当前截图保存位置：Shots")));
    EXPECT_TRUE(all.contains(QStringLiteral("当前录屏保存位置：Clips")));
    // Each row goes in as name, key and comes out as key, tab, name, with a newline between rows
    // and their order kept.
    EXPECT_TRUE(all.contains(QStringLiteral("Ctrl+Alt+S\t框选截图\n未设置\t滚动长截图")));
    // Keys are named as on this desktop.
    EXPECT_FALSE(all.contains(QStringLiteral("⌘")));
    EXPECT_FALSE(all.contains(QStringLiteral("⌥")));
    // The gallery test below selects row 5 to picture this same section.
    EXPECT_EQ(manual.at(5).title, QStringLiteral("快捷键参考"));
}

// Help names what the interface shows: its names are the interface's own texts, so a renamed
// button or menu row is renamed in Help too, in every language.
TEST(HelpWindow, NamesComeFromTheInterfaceTexts)
{
    // The keys are the interface's source texts and the values are markers that ordinary help text
    // would not hold, so finding a marker shows that the name was looked up. The rows passed in
    // carry 框选截图 untranslated, so they cannot supply 「<area>」 themselves.
    foundation::installLocalizationTableForTesting(
        QStringLiteral("xx"),
        {{QStringLiteral("框选截图"), QStringLiteral("<area>")},
         {QStringLiteral("继续编辑"), QStringLiteral("<edit>")},
         {QStringLiteral("长图"), QStringLiteral("<tall>")},
         {QStringLiteral("选择图片（拼图 / 对比）"), QStringLiteral("<choose>")},
         {QStringLiteral("屏幕像素标尺"), QStringLiteral("<ruler>")},
         {QStringLiteral("截图设置"), QStringLiteral("<settings>")}});
    // Must be set before helpManual runs, since the bodies are collected as finished strings in
    // the loop below.
    foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("xx")});
    QString all;
    for (const HelpSection& section : helpManual(rows(), QStringLiteral("Shots"), QStringLiteral("Clips"))) {
        for (const auto& [title, body] : section.items) {
            all += body + QLatin1Char('\n');
        }
    }
    // The collected text no longer depends on the language, so the override is lifted before the
    // checks and does not carry over into later tests.
    foundation::overrideUILanguagesForTesting(std::nullopt);
    // The corner quotes are part of the match. The last entry has only the closing one, as it
    // matches the tail of a menu path.
    for (const char* name :
         {"「<area>」", "「<edit>」", "「<tall>」", "「<choose>」", "「<ruler>」", "截图 → <settings>」"}) {
        EXPECT_TRUE(all.contains(QString::fromUtf8(name))) << name;
    }
}

// Opened from the tray at a screen's edge, the window still comes up centred, its title bar on
// the screen.
TEST(HelpWindow, OpensCentredInTheFreeAreaOfTheScreen)
{
    ProductHelpController help(rows(), QStringLiteral("Shots"), QStringLiteral("Clips"));
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is never shown here, so this reads the position it got during construction, which
    // has to leave room above for the title bar.
    EXPECT_GE(help.y() - free.top(), ProductHelpController::kTitleBarAllowance);
    EXPECT_LE(help.geometry().bottom(), free.bottom());
    // Whole-pixel centres can differ by one. With a free area 1919 wide starting at 0, the centre
    // is 959, while a window 760 wide placed at 579 has its centre at 958.
    EXPECT_LE(std::abs(help.geometry().center().x() - free.center().x()), 1);
}

// One short title gives the lower bound, 184, and eighty wide letters give the upper, 256. The
// sidebar's width is added to a fixed 576, so the narrowest window is 576 + 184 = 760.
TEST(HelpWindow, SidebarWidthIsBounded)
{
    EXPECT_EQ(ProductHelpController::sidebarWidthFor({QStringLiteral("短")}), 184);
    EXPECT_EQ(ProductHelpController::sidebarWidthFor({QString(80, QLatin1Char('W'))}), 256);
    ProductHelpController help(rows(), QStringLiteral("Shots"), QStringLiteral("Clips"));
    EXPECT_EQ(help.width(), 576 + help.navigation()->width());
    EXPECT_GE(help.width(), 760);
}

TEST(HelpWindow, SwitchesSectionsAndKeepsTheScrollOnRepaint)
{
    auto preferences = std::make_shared<platform::MemoryPreferences>();
    // Declared before the window, so the window is destroyed first, while these preferences are
    // still installed.
    platform::ScopedService<platform::Preferences> guard(preferences);
    ProductHelpController help(rows(), QStringLiteral("Shots"), QStringLiteral("Clips"));
    // The low height makes the section overflow, which gives the scroll bar a range to test.
    help.resize(760, 300);
    help.show();
    EXPECT_TRUE(help.content()->toPlainText().startsWith(QStringLiteral("快速上手")));

    help.navigation()->setCurrentRow(2);
    EXPECT_EQ(help.selectedSection(), 2);
    EXPECT_TRUE(help.content()->toPlainText().startsWith(QStringLiteral("展示架与投送")));

    QScrollBar* bar = help.content()->verticalScrollBar();
    // With a smaller range, setValue(40) would be clamped and the later comparisons with 40 would
    // fail for the wrong reason.
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(40);
    // No events are processed between this write and the checks, so the new palette and the kept
    // scroll position must both be in place when setValue returns.
    preferences->setValue(SupportSettings::darkTheme.key, true); // repaints dark in place
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(help.palette().color(QPalette::Window), QColor(0x1C, 0x1E, 0x23));

    // Seven sections make 0 to 6 the valid indexes.
    help.renderSection(9, true); // out of range: nothing
    EXPECT_EQ(help.selectedSection(), 2);
    EXPECT_EQ(bar->value(), 40);
}

// With VORQUELL_GALLERY set to a folder: the About and help windows and the feedback form, in
// both looks and in every language, for a person to view (run it again with QT_SCALE_FACTOR=1.5
// for the larger scale).
#include "foundation/Localized.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeWorkspace.h"
#include "support/about/ProductAboutController.h"
#include "support/feedback/BugFeedbackController.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPlainTextEdit>

// Saves three pictures for each of six languages in two looks, 36 in all, under names such as
// help-de-dark.png. It checks only that each picture was saved; how it looks is left to the
// viewer.
TEST(SupportGallery, WritesTheWindowsInBothLooksAndLanguages)
{
    const QString folder = qEnvironmentVariable("VORQUELL_GALLERY");
    // An unset variable also reads as an empty string, so both cases skip the test.
    if (folder.isEmpty()) {
        GTEST_SKIP() << "VORQUELL_GALLERY not set";
    }
    QDir().mkpath(folder);
    auto preferences = std::make_shared<platform::MemoryPreferences>();
    platform::ScopedService<platform::Preferences> guard(preferences);
    platform::ScopedService<platform::Clipboard> clipboard(std::make_shared<platform::FakeClipboard>());
    platform::ScopedService<platform::Workspace> workspace(std::make_shared<platform::FakeWorkspace>());
    QImage shot(640, 400, QImage::Format_RGB32);
    shot.fill(QColor(0x2E, 0xC4, 0xB6));
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is attached below.
    QPainter(&shot).fillRect(40, 40, 300, 200, QColor(0x88, 0x5C, 0xE0));
    for (const char* name : {"zh-Hans", "zh-Hant", "en", "de", "ja", "ko"}) {
        const QString language = QString::fromLatin1(name);
        foundation::overrideUILanguagesForTesting(QStringList{language});
        for (bool dark : {false, true}) {
            // Language and look are both set before the windows are built, and each pass builds
            // new ones.
            preferences->setValue(SupportSettings::darkTheme.key, dark);
            const QString suffix =
                QLatin1Char('-') + language + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
            ProductAboutController about(true, false);
            about.show();
            EXPECT_TRUE(about.grab().save(folder + QStringLiteral("/about") + suffix));
            ProductHelpController help(rows(), QStringLiteral("Vorquell/截图"), QStringLiteral("Vorquell/录屏"));
            help.show();
            help.navigation()->setCurrentRow(5);
            EXPECT_TRUE(help.grab().save(folder + QStringLiteral("/help") + suffix));
            BugFeedbackController form;
            form.show();
            form.messageView()->setPlainText(QStringLiteral("拼图后粘贴出的是旧图 / A stitch pastes the old picture"));
            form.attachments().addImage(shot);
            QCoreApplication::processEvents(); // the new thumbnail shows from the event loop
            EXPECT_TRUE(form.grab().save(folder + QStringLiteral("/feedback") + suffix));
        }
    }
    // Reached even when a save fails, since EXPECT_TRUE records the failure and carries on.
    foundation::overrideUILanguagesForTesting(std::nullopt);
}
