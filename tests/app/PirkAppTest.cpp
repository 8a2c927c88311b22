// The application object on fakes: menu presentation, rows, settings, termination.
#include "app/AirDropWiring.h"
#include "app/CaptureEntry.h"
#include "app/DesktopObserver.h"
#include "app/InstanceRequests.h"
#include "app/IslandWiring.h"
#include "app/ShelfSwitches.h"
#include "app/PirkApp.h"
#include "app/SaveFolderActions.h"
#include "app/SaveFolderChoice.h"
#include "app/SettingsActions.h"
#include "app/SettingsReset.h"
#include "app/ShellSettings.h"
#include "app/ShellPeers.h"
#include "app/ShellTermination.h"
#include "app/StatusMenu.h"
#include "app/StatusMenuContent.h"
#include "app/StatusItem.h"
#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutManager.h"
#include "app/shortcuts/ShortcutStorage.h"
#include "foundation/Localized.h"
#include "island/IslandController.h"
#include "platform/DesktopAppearance.h"
#include "platform/FilePreferences.h"
#include "platform/KeyCodes.h"
#include "support/TempHome.h"
#include "capture/timed/TimedCapture.h"
#include "shelf/import/AirDropFolderAccess.h"
#include "platform/FakeInstanceChannel.h"
#include "skin/FloatingWindow.h"
#include "skin/Motion.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"

#include "ShellFakes.h"
#include "ShellAccess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <gtest/gtest.h>

using namespace vq::recording;

namespace vq::app {
namespace {

using test::shell;

// A recording whose phase changes only when a test sets it. Stops and cancels are counted and
// change nothing else, so a stopped recording still reports that it is running, and a test must
// announce the end itself through recordingFinished().
class FakeRecording final : public RecordingPort {
public:
    // Starts as running, so handing the fake to the peers is enough to put the program in its
    // recording state.
    recording::RecordingPhase currentPhase = recording::RecordingPhase::recording;
    int stops = 0;
    int cancels = 0;
    recording::RecordingPhase phase() const override { return currentPhase; }
    void begin() override {}
    void pause() override {}
    void resume() override {}
    void stop() override { ++stops; }
    void finishCancelled() override { ++cancels; }
};

// A shelf that counts flushes and purges, collects the paths given to it and reports fixed
// answers. Pause, theme and reveal calls are dropped, so whatever the program shows about those
// states has to come from elsewhere, such as the preferences.
class FakeShelf final : public ShelfPort {
public:
    bool enabled = true;
    bool breeze = true;
    int flushes = 0;
    int purges = 0;
    QStringList imported;
    // Holds the callback of the latest import until the test calls it. An empty string stands for
    // success, other text is the reason for the failure; a further import replaces a callback
    // still held.
    std::function<void(const QString&)> importDone;
    bool isShelfEnabled() const override { return enabled; }
    bool isBreezeEnabled() const override { return breeze; }
    void setBreezeEnabled(bool on) override { breeze = on; }
    void applyDarkTheme(bool) override {}
    void setPaused(bool) override {}
    void schedulePointerTick(double) override {}
    bool isRevealed() const override { return false; }
    void reveal(double) override {}
    void showStatus(const QString&, double) override {}
    // A fixed count other than zero, so the menu header can be told apart from the one shown
    // without a shelf.
    int recordCount() const override { return 3; }
    void importFiles(const QStringList& paths, qsizetype, std::function<void(const QString&)> done) override
    {
        imported += paths;
        importDone = std::move(done);
    }
    // Unlike importFiles(), this reports success before it returns, so no test has to end it by
    // hand.
    void hangRecording(const QString& path, std::function<void(const std::optional<QString>&)> done) override
    {
        imported += path;
        done(std::nullopt);
    }
    void restoreDefaults(bool) override {}
    void flushPendingWrites() override { ++flushes; }
    void purgeDiscarded() override { ++purges; }
    QString saveItem(const QUuid&) override { return {}; }
};

// Base of the application tests. The fakes are a base class and the temporary home a member, so
// the fakes are built first and destroyed last, and a PirkApp local to a test body is gone before
// either of them.
class PirkAppTest : public ::testing::Test, protected test::ShellFakes {
protected:
    // Flattens the rows into one list that can be compared whole. A separator becomes a dash, so
    // its position counts too, and a row without a title stays in the list as an empty string.
    QStringList rowTitles(const skin::PirkMenuRows& rows) const
    {
        QStringList titles;
        for (const skin::PirkMenuRow& row : rows) {
            titles.append(row.kind == skin::PirkMenuRow::Kind::separator ? QStringLiteral("—") : row.title);
        }
        return titles;
    }
    // Gives the first row with this title, or null. The pointer leads into the given list, so the
    // list must outlive it: a temporary list will do within one expression, but a row kept for
    // longer needs a list kept in a variable or a copy.
    const skin::PirkMenuRow* rowTitled(const skin::PirkMenuRows& rows, const QString& title) const
    {
        for (const skin::PirkMenuRow& row : rows) {
            if (row.title == title) {
                return &row;
            }
        }
        return nullptr;
    }

    vq::test::TempHome tempHome; // the shelf opens its store in the data folder
};

TEST_F(PirkAppTest, LaunchRegistersTheHotKeysAndWaitsForTheTrayBeforeGivingUp)
{
    PirkApp app;
    app.launch();
    EXPECT_EQ(hotKeys->registrations().size(), 9);
    // The offscreen tray tells no geometry: the launch menu retries, then gives up (no fallback).
    EXPECT_TRUE(shell(app).menu().hasPendingPresentation());
    // Moves the fake clock 41 steps of 0.05 seconds, 2.05 seconds in all, without waiting in real
    // time. By then the retries must have ended and left no popup behind.
    clock->advance(0.05 * 41);
    EXPECT_FALSE(shell(app).menu().hasPendingPresentation());
    EXPECT_EQ(shell(app).menu().popup(), nullptr);
}

TEST_F(PirkAppTest, AClickFallsBackToTheScreenUnderTheMouseAfterRetries)
{
    PirkApp app;
    app.launch();
    // Kept so that the launch's request can be told from the click's, and replayed later as a
    // stale step.
    const QUuid launchToken = shell(app).menu().menuRequest();
    shell(app).menu().toggleMenu(false);
    EXPECT_NE(shell(app).menu().menuRequest(), launchToken); // the launch request is superseded
    // The fallback is boxed in from both sides: after 0.55 seconds there is still no menu, and 0.1
    // seconds later, at 0.65, it must be open. Fewer or more retries than that would fail one of
    // the two checks.
    clock->advance(0.05 * 11);
    EXPECT_EQ(shell(app).menu().popup(), nullptr);
    clock->advance(0.05 * 2);
    ASSERT_NE(shell(app).menu().popup(), nullptr);
    EXPECT_FALSE(shell(app).menu().hasPendingPresentation());
    // Hung from 160 points left of the right edge, at the top of the visible frame; a menu too
    // wide to centre there stops 6 points inside the screen's edge.
    const QRectF frame = shell(app).menu().popup()->frame();
    // The wanted centre is 1440 - 160 = 1280. A menu 400 wide would then reach 1480, past the
    // edge, so its centre moves to 1440 - 6 - 200 = 1234. Up to a width of 308 the first value
    // wins.
    EXPECT_NEAR(frame.center().x(), std::min(1280.0, 1440 - 6 - frame.width() / 2), 1);
    // A stale step with the old token does nothing; a second click closes the menu.
    shell(app).menu().presentMenu(launchToken, 0, true);
    EXPECT_FALSE(shell(app).menu().hasPendingPresentation());
    shell(app).menu().toggleMenu(false);
    // Runs the queue before looking, so that anything the closing posts to it has been handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(shell(app).menu().popup(), nullptr);
}

// Two notes compete for one tooltip: a shortcut that another program holds, and a new version. The
// shortcut note shows first and gives way once an update is known, although the shortcut is still
// taken.
TEST_F(PirkAppTest, ToolTipPrecedence)
{
    // Must come before the launch, since that is when the program registers its hot keys and finds
    // this one refused.
    hotKeys->holdElsewhere(8, platform::keymod::control | platform::keymod::option); // Ctrl+Alt+C
    PirkApp app;
    app.launch();
    EXPECT_EQ(shell(app).menu().statusToolTip(), shell(app).shortcuts().unavailableNote());
    // Guards the comparison above, which would also hold if both texts were empty.
    EXPECT_FALSE(shell(app).menu().statusToolTip().isEmpty());
    // The version is passed without its prefix; the tooltip adds the v, so 1.2 is shown as v1.2.
    shell(app).menu().updateStatusItemBadge(QStringLiteral("1.2"));
    EXPECT_EQ(shell(app).menu().statusToolTip(), foundation::localized("Vorquell {0} 已发布。", {"v1.2"}));
    EXPECT_TRUE(shell(app).menu().statusItem()->hasBadge());
    EXPECT_EQ(shell(app).menu().statusAccessibleName(), foundation::localized("Vorquell 有新版"));
    shell(app).menu().updateStatusItemBadge(std::nullopt);
    EXPECT_FALSE(shell(app).menu().statusItem()->hasBadge());
}

TEST_F(PirkAppTest, RootMenuRowsFollowTheState)
{
    ShortcutBindings bindings = defaultShortcutBindings();
    // Index 2 is the full-screen capture. With its binding emptied the row has to read as not set,
    // yet keep its action index 2, which ties the row to its shortcut whether or not a key is
    // bound.
    bindings[2].reset();
    preferences->setValue(kShortcutsPreferenceKey, encodeShortcutBindings(bindings));
    PirkApp app;
    // The rows are built on request from the current state and are a snapshot: after a change they
    // must be fetched again. The program is not launched here, so they cannot depend on the
    // launch.
    skin::PirkMenuRows rows = shell(app).menuContent().statusMenuRows();
    const QStringList expected{
        "",
        foundation::localized("截图"),
        foundation::localized("框选截图"),
        foundation::localized("滚动长截图"),
        foundation::localized("全屏截图"),
        foundation::localized("定时截图"),
        foundation::localized("截图设置"),
        foundation::localized("录屏"),
        foundation::localized("选区录屏"),
        foundation::localized("全屏录屏"),
        foundation::localized("录屏设置"),
        foundation::localized("工具"),
        foundation::localized("屏幕吸色"),
        foundation::localized("屏幕像素标尺"),
        foundation::localized("灵动岛展示架"),
        foundation::localized("展示架"),
        foundation::localized("隔空投送入架"),
        foundation::localized("挂入剪贴板图片"),
        foundation::localized("打开图片…"),
        "—",
        foundation::localized("设置"),
        foundation::localized("开机自动启动"),
        foundation::localized("全部恢复预设…"),
        foundation::localized("使用说明"),
        foundation::localized("关于 Vorquell"),
        foundation::localized("退出 Vorquell"),
    };
    // Compares order and number as well as the titles, so a row that is added, dropped or moved in
    // the root menu has to be entered in the list above.
    EXPECT_EQ(rowTitles(rows), expected);
    EXPECT_EQ(rowTitled(rows, foundation::localized("框选截图"))->detail, "Ctrl+Alt+S");
    EXPECT_EQ(rowTitled(rows, foundation::localized("全屏截图"))->detail, foundation::localized("未设置"));
    EXPECT_EQ(rowTitled(rows, foundation::localized("全屏截图"))->shortcutAction, 2);
    EXPECT_EQ(rowTitled(rows, foundation::localized("录屏设置"))->detail, "4K 60 ›");
    EXPECT_EQ(rowTitled(rows, foundation::localized("隔空投送入架"))->detail, foundation::localized("已关闭") + " ›");
    EXPECT_EQ(rowTitled(rows, foundation::localized("展示架"))->toggle, true); // on without a shelf

    // A running recording: pause, stop-and-save, discard, no full-screen row; an update row before quit.
    auto recording = std::make_shared<FakeRecording>();
    shell(app).peers().setRecording(recording);
    shell(app).menu().updateStatusItemBadge(QStringLiteral("2.0"));
    rows = shell(app).menuContent().statusMenuRows();
    const QStringList titles = rowTitles(rows);
    // Index 7 is the heading of the recording section. When idle it holds two ways to start and
    // the settings row, indices 8 to 10; while recording, three controls take the place of the two
    // starts, so the section spans five entries, 7 to 11.
    EXPECT_EQ(titles.mid(7, 5),
              (QStringList{foundation::localized("录屏"), foundation::localized("暂停录屏"),
                           foundation::localized("停止并保存录屏"), foundation::localized("丢弃录屏"),
                           foundation::localized("录屏设置")}));
    // Counted from the end, because the recording section above has grown by one row and shifted
    // the indices of what follows.
    EXPECT_EQ(titles.mid(titles.size() - 3),
              (QStringList{foundation::localized("关于 Vorquell"), foundation::localized("有可用更新"),
                           foundation::localized("退出 Vorquell")}));
    // The same recording object moves to another phase without being set again: the phase is asked
    // for each time the rows are built.
    recording->currentPhase = RecordingPhase::ready;
    EXPECT_TRUE(rowTitles(shell(app).menuContent().statusMenuRows()).contains(foundation::localized("开始录屏")));

    // The header: the shelf's count and state.
    EXPECT_EQ(shell(app).menuContent().menuHeaderContent().statusText,
              foundation::localized("{0} 项暂存 · {1}", {0, foundation::localized("就绪")}));
    shell(app).peers().setShelf(std::make_unique<FakeShelf>());
    // The silenced state in the header comes from this preference, not from the shelf, whose fake
    // ignores setPaused(). The 3 does come from the shelf's recordCount().
    preferences->setValue("vorQuell.shelfPaused", true);
    EXPECT_EQ(shell(app).menuContent().menuHeaderContent().statusText,
              foundation::localized("{0} 项暂存 · {1}", {3, foundation::localized("已静默")}));
}

// The stop rows show while a capture runs and cancel it; a recording hides the plain stop row.
TEST_F(PirkAppTest, StopRowsFollowTheCaptureAndStopIt)
{
    PirkApp app;
    app.launch();
    // Returns a copy of the row, because the list it was found in ends with the call. The copy
    // keeps the row's action, so a test can run it later, as a click on an open menu would.
    const auto stopRow = [&](const char* title) -> std::optional<skin::PirkMenuRow> {
        const skin::PirkMenuRows rows = shell(app).menuContent().statusMenuRows();
        const skin::PirkMenuRow* row = rowTitled(rows, foundation::localized(title));
        return row ? std::optional<skin::PirkMenuRow>(*row) : std::nullopt;
    };
    EXPECT_FALSE(stopRow("停止当前选取/长截图"));

    // The full-screen capture is busy until its picture arrives: stop makes the late picture void.
    shell(app).captures().startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
    ASSERT_TRUE(shell(app).captures().isBusy());
    EXPECT_FALSE(stopRow("取消定时截图"));
    auto recording = std::make_shared<FakeRecording>();
    shell(app).peers().setRecording(recording);
    EXPECT_FALSE(stopRow("停止当前选取/长截图")) << "never offered during a recording";
    // Taking the recording away brings the stop row back, which shows that the capture was still
    // busy and its row merely hidden.
    shell(app).peers().setRecording(nullptr);
    const std::optional<skin::PirkMenuRow> stop = stopRow("停止当前选取/长截图");
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->symbol, "stop.circle");
    stop->action();
    // Gives a capture step that is still waiting its chance to run. If stopping had only cleared
    // the busy state, the picture would be requested here, and the checks below would see it.
    clock->advance(0.016); // the shelf was on screen: the capture waits for it to go first
    QCoreApplication::processEvents();
    EXPECT_FALSE(shell(app).captures().isBusy());
    EXPECT_TRUE(capture->requests().isEmpty()) << "the cancelled capture took no picture";
    EXPECT_FALSE(clipboard->read(QStringLiteral("image/png")));
    EXPECT_FALSE(stopRow("停止当前选取/长截图"));

    // A timed capture's staging offers its own cancel row instead, even though a capture is busy.
    shell(app).captures().beginTimedCapture();
    // Staging counts as busy as well, so the plain stop row has to test for staging and not just
    // for a busy capture; otherwise both rows would show together.
    ASSERT_TRUE(shell(app).captures().timedCapture()->isStaging());
    ASSERT_TRUE(shell(app).captures().isBusy());
    EXPECT_FALSE(stopRow("停止当前选取/长截图"));
    const std::optional<skin::PirkMenuRow> cancel = stopRow("取消定时截图");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->symbol, "xmark.circle");
    cancel->action();
    // Cancelling has to end the staging and release the busy state; if either stayed, one of the
    // two rows would remain in the menu.
    EXPECT_FALSE(shell(app).captures().timedCapture()->isStaging());
    EXPECT_FALSE(shell(app).captures().isBusy());
    EXPECT_FALSE(stopRow("取消定时截图"));
}

TEST_F(PirkAppTest, SubmenusShowTheStoredSettings)
{
    PirkApp app;
    // The row that restores the default folder has no use while no other folder is stored, so it
    // is left out at first.
    EXPECT_EQ(rowTitled(shell(app).menuContent().captureSettingsRows(), foundation::localized("恢复默认保存位置")),
              nullptr);
    // The folder's whole name: the row draws it, elided only when it has no room.
    const QString folderName = foundation::localized("Vorquell/截图");
    ASSERT_GT(folderName.size(), 0);
    // Rows without a detail are skipped; those that have one must carry the full folder name, not
    // a shortened form.
    for (const skin::PirkMenuRow& row : shell(app).menuContent().captureSettingsRows()) {
        if (!row.detail.isEmpty()) {
            EXPECT_EQ(row.detail, folderName);
        }
    }
    // The override is global, so it covers just the building of these rows and is lifted at once.
    // The rows hold finished strings, which is why they can still be checked as English
    // afterwards.
    foundation::overrideUILanguagesForTesting(QStringList{QStringLiteral("en")});
    const skin::PirkMenuRows english = shell(app).menuContent().captureSettingsRows();
    foundation::overrideUILanguagesForTesting(std::nullopt);
    EXPECT_TRUE(std::any_of(english.begin(), english.end(), [](const skin::PirkMenuRow& row) {
        return row.detail == QStringLiteral("Vorquell/Screenshots");
    }));
    // The same relative path goes under both keys, with different results: the screenshot rows
    // offer the way back to the default folder, the recording rows do not.
    preferences->setValue("screenshotSaveFolder", QStringLiteral("relative"));
    preferences->setValue("recordingSaveFolder", QStringLiteral("relative"));
    EXPECT_NE(rowTitled(shell(app).menuContent().captureSettingsRows(), foundation::localized("恢复默认保存位置")),
              nullptr);
    EXPECT_EQ(rowTitled(shell(app).menuContent().recordingSettingsRows(), foundation::localized("恢复默认保存位置")),
              nullptr);

    // Stored quality names select the checked row. Both rows are looked at, so that two checked at
    // once would fail too.
    preferences->setValue("recordingQuality", QStringLiteral("2k60"));
    const skin::PirkMenuRows quality = shell(app).menuContent().recordingSettingsRows();
    EXPECT_FALSE(rowTitled(quality, foundation::localized("4K · 60 帧（超清）"))->checked);
    EXPECT_TRUE(rowTitled(quality, foundation::localized("2K · 60 帧（高清）"))->checked);

    skin::PirkMenuRows airDrop = shell(app).menuContent().airDropRows();
    // With the intake off, a storage scheme cannot be chosen: its row is disabled, and the action
    // behind it has its own guard, tried next by calling it directly.
    EXPECT_TRUE(rowTitled(airDrop, foundation::localized("仅暂存到展示架"))->disabled);
    shell(app).settings().chooseAirDropScheme(true); // intake off: nothing changes
    EXPECT_FALSE(preferences->contains("vorQuell.airDropStorageScheme"));
    // The same choice is made again with the intake on, and now it is stored. The order matters:
    // the scheme is accepted only after the switch.
    shell(app).settings().toggleAirDropIntake();
    shell(app).settings().chooseAirDropScheme(true);
    airDrop = shell(app).menuContent().airDropRows();
    EXPECT_TRUE(rowTitled(airDrop, foundation::localized("挂入展示架并存入访达"))->checked);
    EXPECT_FALSE(rowTitled(airDrop, foundation::localized("仅暂存到展示架"))->checked);
    EXPECT_EQ(airDropMenuStatusText(*preferences), foundation::localized("存访达") + " ›");
}

// A Downloads folder that only tells whether it is watched; its listing can be refused.
class WatchedDownloads final : public shelf::AirDropFolderAccess {
public:
    std::optional<QByteArray> extendedAttribute(const QString&, const QString&) const override { return std::nullopt; }
    std::optional<QVariantMap> quarantineProperties(const QString&) const override { return std::nullopt; }
    std::optional<QString> downloadsFolder() const override { return QStringLiteral("/downloads"); }
    // The listing is empty in either case; only the error code tells a readable folder, 0, from a
    // refused one.
    Listing list(const QString&) const override { return {{}, listError.load()}; }
    std::optional<shelf::AirDropFileStatus> status(const QString&) const override { return std::nullopt; }
    std::optional<QByteArray> read(const QString&) const override { return std::nullopt; }
    // Records that a watch was asked for and reports success with 0. The callback is dropped, so
    // no change in the folder is ever signalled.
    int watch(const QString&, std::function<void()>) override
    {
        watching = true;
        return 0;
    }
    void unwatch() override { watching = false; }
    bool moveToTrash(const QString&) override { return false; }

    // Both values are shared between the intake's thread and the test's main thread, hence atomic.
    std::atomic<bool> watching = false;
    std::atomic<int> listError = 0;
};

// Runs the main thread's queue until the condition holds (the watch is set up on the intake's
// own thread).
bool settlesTo(const std::function<bool()>& condition)
{
    // Ten seconds of real time, not of the fake clock, since another thread has to do its work
    // meanwhile. It is just an upper limit: the wait ends as soon as the condition holds.
    QDeadlineTimer deadline(10'000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Handles pending events for up to 5 milliseconds and then returns to the condition, so
        // results posted by the other thread are delivered here. If the condition holds from the
        // start, no event is run at all.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
    }
    return true;
}

TEST_F(PirkAppTest, TheIntakeSwitchStartsAndStopsTheDownloadsWatch)
{
    auto downloads = std::make_shared<WatchedDownloads>();
    PirkApp app(nullptr, downloads);
    app.launch(); // the refusal is told once the intake is wired to the shelf
    shell(app).settings().toggleAirDropIntake();
    // The program's own state changes within the call, while the folder's watch follows on the
    // intake's thread. That is why the first is checked directly and the second waited for.
    EXPECT_TRUE(shell(app).airDrop().isWatching());
    EXPECT_TRUE(settlesTo([&] { return downloads->watching.load(); }));
    shell(app).settings().toggleAirDropIntake();
    EXPECT_FALSE(shell(app).airDrop().isWatching());
    EXPECT_TRUE(settlesTo([&] { return !downloads->watching; }));

    // The reset of all settings switches the intake off, and the watch with it.
    shell(app).settings().toggleAirDropIntake();
    // The watch must really be up before the reset. Otherwise the wait for its end below could
    // succeed at once, because it had not begun yet.
    ASSERT_TRUE(settlesTo([&] { return downloads->watching.load(); }));
    shell(app).reset().resetAllSettings(*preferences, false);
    EXPECT_FALSE(preferences->contains("vorQuell.airDropAutoShelf"));
    EXPECT_TRUE(settlesTo([&] { return !downloads->watching; }));

    // A folder that may not be read turns the switch off and says what to do.
    downloads->listError = EACCES;
    shell(app).settings().toggleAirDropIntake();
    // The refusal comes back from the other thread, so the switch goes on first and falls back
    // later.
    EXPECT_TRUE(settlesTo([&] { return !shell(app).airDrop().isWatching(); }));
    // The refusal stores an explicit false, whereas the reset above removed the key.
    EXPECT_EQ(preferences->value("vorQuell.airDropAutoShelf"), QVariant(false));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(foundation::localized("需要「下载」文件夹权限"))) << errors[0].toStdString();
}

TEST_F(PirkAppTest, LaunchWatchesDownloadsWhenTheIntakeIsOnAndQuitStopsIt)
{
    // Stored before the program is built, as if the intake had been left on in an earlier run.
    preferences->setValue("vorQuell.airDropAutoShelf", true);
    auto downloads = std::make_shared<WatchedDownloads>();
    PirkApp app(nullptr, downloads);
    EXPECT_FALSE(shell(app).airDrop().isWatching()); // not before the launch
    app.launch();
    EXPECT_TRUE(settlesTo([&] { return downloads->watching.load(); }));
    // Termination ends the watch without touching the switch from the test, so the next launch can
    // find the preference as it was.
    app.termination().willTerminate();
    EXPECT_FALSE(shell(app).airDrop().isWatching());
    EXPECT_TRUE(settlesTo([&] { return !downloads->watching; }));
}

TEST_F(PirkAppTest, SwitchesWriteTheirPreferences)
{
    PirkApp app;
    struct Case {
        const char* key;
        std::function<void()> toggle;
    };
    // No value is stored beforehand, and the first toggle gives false: both settings count as on
    // by default. The second toggle writes true instead of removing the key.
    const Case cases[] = {
        {"vorQuell.soundEnabled", [&] { shell(app).settings().toggleSound(); }},
        {"vorQuell.hapticsEnabled", [&] { shell(app).settings().toggleHaptics(); }},
    };
    for (const Case& c : cases) {
        c.toggle();
        EXPECT_EQ(preferences->value(c.key), QVariant(false)) << c.key;
        c.toggle();
        EXPECT_EQ(preferences->value(c.key), QVariant(true)) << c.key;
    }
    // The dark theme goes the other way: off by default, so a single toggle stores true.
    EXPECT_FALSE(shell(app).settings().isDarkTheme());
    shell(app).settings().toggleDarkTheme();
    EXPECT_EQ(preferences->value("vorQuell.darkShelfCord"), QVariant(true));
    EXPECT_TRUE(shell(app).settings().isDarkTheme());

    // Qualities are stored as text, not as the number of the enumerator. The menu reads the same
    // text, 2k60, to check its row.
    shell(app).settings().setRecordingQuality(RecordingQuality::qhd2k60);
    EXPECT_EQ(preferences->value("recordingQuality"), QVariant(QStringLiteral("2k60")));
    shell(app).settings().setAutomaticUpdateChecks(false);
    EXPECT_EQ(preferences->value("vorQuell.automaticUpdateChecks"), QVariant(false));
}

TEST_F(PirkAppTest, LoginItemSwitchAndItsRefusal)
{
    PirkApp app;
    EXPECT_FALSE(shell(app).settings().loginItemRowState().isOn);
    shell(app).settings().loginItemSwitchChanged();
    EXPECT_TRUE(shell(app).settings().loginItemRowState().isOn);
    // A refused change must leave the switch where it was, on, and tell the user once.
    loginItem->failChanges = true;
    shell(app).settings().loginItemSwitchChanged();
    EXPECT_TRUE(shell(app).settings().loginItemRowState().isOn);
    ASSERT_EQ(errors.size(), 1);

    loginItem->failChanges = false;
    // Back to unregistered, but this time the system wants the user's consent. Switching on then
    // shows the waiting title and opens the system's settings once, so the consent can be given.
    loginItem->current = platform::LoginItem::Status::notRegistered;
    loginItem->needsApproval = true;
    shell(app).settings().loginItemSwitchChanged();
    EXPECT_EQ(shell(app).settings().loginItemRowState().title, foundation::localized("开机自动启动 · 待允许"));
    EXPECT_EQ(loginItem->settingsOpened, 1);
}

// A reset works on the preferences it is given, and touches live parts such as the shortcuts only
// when those are the program's own. Both cases run on one program, the foreign preferences first.
TEST_F(PirkAppTest, ResetOnOtherPreferencesLeavesTheRunningProgramAlone)
{
    PirkApp app;
    app.launch();
    ShortcutBindings bindings = defaultShortcutBindings();
    bindings[0].reset();
    // An empty string means that the bindings were accepted. The first one is now unset, which
    // differs from the default and so reveals whether a reset reached the running shortcuts.
    ASSERT_EQ(shell(app).shortcuts().apply(bindings), QString());
    platform::MemoryPreferences other;
    other.setValue("vorQuell.soundEnabled", false);
    // A key that is not a setting of the program. It has to survive, so the reset must remove
    // known keys and not clear the whole store.
    other.setValue("keep", 1.0);
    shell(app).reset().resetAllSettings(other, false);
    EXPECT_EQ(other.all().keys(), QStringList{"keep"});
    EXPECT_FALSE(shell(app).shortcuts().bindings()[0].has_value());

    preferences->setValue("vorQuell.automaticUpdateChecks", false);
    // Now the program's own preferences: the first shortcut is bound again and its stored form
    // removed. The flag differs as well: with true, the update check that was stored as off ends
    // up stored as on.
    shell(app).reset().resetAllSettings(*preferences, true);
    EXPECT_TRUE(shell(app).shortcuts().bindings()[0].has_value());
    EXPECT_FALSE(preferences->contains("vorQuell.globalShortcuts.v1"));
    EXPECT_EQ(preferences->value("vorQuell.automaticUpdateChecks"), QVariant(true));
}

TEST_F(PirkAppTest, SaveFolderOpenFailureIsReported)
{
    vq::test::TempHome home;
    PirkApp app;
    shell(app).saveFolders().openSaveFolder(SaveFolderKind::screenshots());
    ASSERT_EQ(workspace->opened().size(), 1);
    EXPECT_TRUE(errors.isEmpty());
    // No file manager: the folder exists, and the message names it instead of asking for
    // another one.
    workspace->succeeds = false;
    shell(app).saveFolders().openSaveFolder(SaveFolderKind::screenshots());
    // The fake workspace notes the attempt even when it fails, so the folder the program tried to
    // open can be read from its last entry.
    const QString folder = workspace->opened().last().toLocalFile();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(errors,
              QStringList{foundation::localized(
                  QStringLiteral("文件夹已就绪，但没有程序能打开它：{0}。请安装文件管理器，或手动打开这个路径。"),
                  {folder})});
    // A folder that cannot be made asks for another one, and nothing is opened.
    errors.clear();
    QFile blocker(home.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The parent of the chosen folder is a plain file, so no directory can be made beneath it.
    preferences->setValue(SaveFolderKind::screenshots().key, blocker.fileName() + QStringLiteral("/shots"));
    shell(app).saveFolders().openSaveFolder(SaveFolderKind::screenshots());
    EXPECT_EQ(errors, QStringList{foundation::localized("无法打开保存位置，请重新选择保存文件夹。")});
    // Still the two attempts from before: the program stopped at the folder and did not go on to
    // the workspace.
    EXPECT_EQ(workspace->opened().size(), 2);
}

TEST_F(PirkAppTest, QuitWaitsForARecordingButNotForever)
{
    {
        // Each block builds its own program, because a termination cannot be undone and would leak
        // into the next case.
        PirkApp app;
        int terminated = 0;
        QObject::connect(&app.termination(), &ShellTermination::terminated, [&] { ++terminated; });
        auto shelf = std::make_unique<FakeShelf>();
        // The shelf's ownership moves to the peers; this plain pointer is for reading the counters
        // and is valid only while they keep the shelf.
        FakeShelf* shelfView = shelf.get();
        shell(app).peers().setShelf(std::move(shelf));
        auto recording = std::make_shared<FakeRecording>();
        shell(app).peers().setRecording(recording);
        app.termination().quit();
        EXPECT_EQ(recording->stops, 1);
        EXPECT_EQ(terminated, 0);
        app.termination().quit(); // a second request does not stop twice
        EXPECT_EQ(recording->stops, 1);
        // The fake does not report its end, so the test does it here. Only now may the program
        // terminate, and the shelf is flushed and purged once, despite two requests to quit.
        app.termination().recordingFinished();
        EXPECT_EQ(terminated, 1);
        EXPECT_EQ(shelfView->flushes, 1);
        EXPECT_EQ(shelfView->purges, 1);
    }
    {
        PirkApp app;
        int terminated = 0;
        QObject::connect(&app.termination(), &ShellTermination::terminated, [&] { ++terminated; });
        shell(app).peers().setRecording(std::make_shared<FakeRecording>());
        app.termination().quit();
        // Stops one second short of the limit, then goes exactly to it: the recording never
        // reports its end, and the program must leave at the limit by itself.
        clock->advance(ShellTermination::kQuitWaitSeconds - 1);
        EXPECT_EQ(terminated, 0);
        clock->advance(1);
        EXPECT_EQ(terminated, 1);
        app.termination().recordingFinished(); // too late: nothing more
        EXPECT_EQ(terminated, 1);
    }
    {
        PirkApp app;
        int terminated = 0;
        QObject::connect(&app.termination(), &ShellTermination::terminated, [&] { ++terminated; });
        auto ready = std::make_shared<FakeRecording>();
        // A recording that is ready but not started has nothing to save, so it is cancelled and
        // the program ends at once, without the wait seen above.
        ready->currentPhase = RecordingPhase::ready;
        shell(app).peers().setRecording(ready);
        session->endSession(); // not observed before launch
        EXPECT_EQ(terminated, 0);
        app.launch();
        session->endSession();
        EXPECT_EQ(ready->cancels, 1);
        EXPECT_EQ(terminated, 1);
    }
}

TEST_F(PirkAppTest, SleepLockAndDisplayChanges)
{
    PirkApp app;
    app.launch();
    auto recording = std::make_shared<FakeRecording>();
    shell(app).peers().setRecording(recording);
    session->lock();
    EXPECT_EQ(recording->stops, 1);
    // The stop left the fake's phase as it was, so the test moves it on by hand. A recording that
    // is already being saved must not be stopped again by the sleep.
    recording->currentPhase = recording::RecordingPhase::saving; // left alone
    session->sleep();
    EXPECT_EQ(recording->stops, 1);

    const auto before = shell(app).desktop().lastDisplaySignature();
    shell(app).desktop().handleDisplayChange(); // an identical notification
    EXPECT_EQ(shell(app).desktop().lastDisplaySignature(), before);
    // The second display begins at x = 1440, where the first one ends. No handler is called this
    // time: the change of screens has to reach the observer by itself, and the signature then has
    // one entry per display.
    screens->setScreens({platform::FakeScreens::display(1, QRectF(0, 0, 1440, 900)),
                         platform::FakeScreens::display(2, QRectF(1440, 0, 1280, 720))});
    EXPECT_EQ(shell(app).desktop().lastDisplaySignature().size(), 2);
}

// Silencing the shelf and bringing it back are told on the island by the shelf's own toast (the
// eye, closed or open), not by a generic one.
TEST_F(PirkAppTest, SilencingTheShelfShowsTheShelfPauseToast)
{
    PirkApp app;
    app.launch();
    shell(app).peers().setShelf(std::make_unique<FakeShelf>());
    // A reference into the running program, read afresh after each toggle; it must not outlive the
    // app.
    const island::IslandController& island = shell(app).peers().islandWiring()->controller();
    for (const bool silenced : {true, false}) {
        // Sets the opposite of the wanted state, so that the toggle arrives at it: for silenced =
        // true the preference starts as false and the toggle silences the shelf.
        preferences->setValue("vorQuell.shelfPaused", !silenced); // the fake shelf keeps no state
        shell(app).shelfSwitches().toggleShelfPause(true);
        ASSERT_TRUE(island.toastState()) << silenced;
        EXPECT_EQ(island.toastState()->state.kind, island::IslandToastKind::shelf(silenced)) << silenced;
    }
}

// Every animation asks the desktop whether to stay still, at the moment it starts.
TEST_F(PirkAppTest, AnimationsFollowTheDesktopsReducedMotion)
{
    auto appearance = std::make_shared<platform::FakeDesktopAppearance>();
    // Put in place before the program is built, so that the program picks up this fake and not the
    // real desktop.
    platform::ScopedService<platform::DesktopAppearance> appearanceGuard(appearance);
    {
        PirkApp app;
        app.launch();
        EXPECT_FALSE(skin::reducedMotion());
        appearance->setPrefersReducedMotion(true);
        EXPECT_TRUE(skin::reducedMotion());
        appearance->setPrefersReducedMotion(false);
        EXPECT_FALSE(skin::reducedMotion());
        // Left on when the program ends. Since the answer is false after that, it can no longer
        // come from this fake; with the value off, the last check would prove nothing.
        appearance->setPrefersReducedMotion(true);
    }
    EXPECT_FALSE(skin::reducedMotion()) << "the provider went with the program";
}

// The later start's exit status says whether its files were hung, so the answer waits for the
// import's end: a success at hand-over once hid an import that failed afterwards.
TEST_F(PirkAppTest, FilesFromALaterStartAreAnsweredForOnceHungOrRefused)
{
    vq::test::TempHome home;
    QFile file(home.file("shot.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    PirkApp app;
    std::optional<platform::InstanceAnswer> answer;
    // Clears the previous answer first, so a value found afterwards belongs to this request. The
    // callback writes to the local variable by reference, which therefore has to live until the
    // answer arrives.
    const auto ask = [&](const QStringList& files) {
        answer.reset();
        shell(app).requests().handleInstanceRequest(
            {platform::InstanceRequest::Command::openFiles, files},
            [&answer](const platform::InstanceAnswer& given) { answer = given; });
    };
    // Without a shelf there is nothing to wait for: the refusal comes within the call, with its
    // reason.
    ask({home.file("shot.png")});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (platform::InstanceAnswer{false, foundation::localized("展示架暂时不可用，文件未挂上展示架")}));
    ask({"/nonexistent.png"});
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->ok);

    auto shelf = std::make_unique<FakeShelf>();
    FakeShelf* shelfView = shelf.get();
    shell(app).peers().setShelf(std::move(shelf));
    // One round per outcome. The empty string gives an answer of true without text; the other
    // gives false, with the shelf's reason passed on unchanged.
    for (const QString& failure : {QString(), QStringLiteral("不支持挂入这种特殊文件")}) {
        ask({home.file("shot.png")});
        // The import has been handed over but not ended, so an answer at this point would come too
        // early.
        EXPECT_FALSE(answer.has_value()) << "answered before the import ended";
        ASSERT_TRUE(shelfView->importDone);
        shelfView->importDone(failure);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, (platform::InstanceAnswer{failure.isEmpty(), failure}));
    }
    // The path arrives once per round, so two entries: a failed import is not tried again, and the
    // refused requests from before the shelf was set left nothing queued.
    EXPECT_EQ(shelfView->imported, (QStringList{home.file("shot.png"), home.file("shot.png")}));
}

// Preferences that could not be used are told once, after the launch (which the alert would
// otherwise hold up), naming where the file went; with none, nothing is shown.
TEST_F(PirkAppTest, PreferencesThatCouldNotBeUsedAreToldOnceAfterLaunch)
{
    const QString path = tempHome.file("settings/preferences.json");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    // Closing writes out what is buffered, so the preferences below read the broken text and not
    // an empty file.
    broken.close();
    auto stored = std::make_shared<platform::FilePreferences>(path);
    platform::ScopedService<platform::Preferences> guard(stored);
    {
        PirkApp app;
        app.launch();
        // Nothing is told during the launch itself; the message waits in the queue and appears
        // with the first pass over it.
        EXPECT_TRUE(errors.isEmpty());
        QCoreApplication::processEvents();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(stored->setAsidePath())) << errors.first().toStdString();
        // A second pass over the queue, to show that the message does not come back.
        QCoreApplication::processEvents();
        EXPECT_EQ(errors.size(), 1);
    }
    errors.clear();
    // Replaces the broken store for the rest of the test. The errors were cleared above, so
    // whatever appears now would come from the second program.
    platform::ScopedService<platform::Preferences> fine(std::make_shared<platform::MemoryPreferences>());
    PirkApp app;
    app.launch();
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
} // namespace vq::app
