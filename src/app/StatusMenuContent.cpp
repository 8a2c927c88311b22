/*
 * Builds the rows of the tray menu and its submenus from the state of the app at the moment of the
 * call. statusMenuRows() makes the top level and gives a row with a submenu a function, so the
 * methods for capture, recording, AirDrop and general settings run when that function is called.
 * Titles, ticks and switches are read from the stored settings, the capture and recording objects
 * and the shelf. Row actions forward to the object that does the work, and a changed state shows
 * once the rows are built again or a row's refresh function is called.
 */
#include "app/StatusMenuContent.h"

#include "app/SupportWindows.h"

#include "app/CaptureEntry.h"
#include "app/ImageOpening.h"
#include "app/RecordingControls.h"
#include "app/SaveFolderActions.h"
#include "app/SaveFolderChoice.h"
#include "app/SettingsActions.h"
#include "app/SettingsReset.h"
#include "app/ShellPeers.h"
#include "app/ShellSettings.h"
#include "app/ShellTermination.h"
#include "app/ShelfSwitches.h"
#include "app/ShelfWiring.h"
#include "app/StatusMenu.h"
#include "app/UpdateWiring.h"
#include "app/shortcuts/ShortcutManager.h"
#include "capture/timed/TimedCapture.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/SaveFolders.h"
#include "foundation/StandardDefaults.h"
#include "foundation/Weakly.h"
#include "platform/Haptics.h"
#include "platform/LoginItem.h"
#include "platform/Services.h"
#include "shelf/controller/ShelfSettings.h"
#include "support/UpdateController.h"

#include <QCoreApplication>

namespace vq::app {

using recording::RecordingPhase;

namespace {

// Titles and help arrive as text keys and are translated here, so callers pass them raw. An empty
// action is normal for rows that open a submenu; a null help leaves the row's help at its default.
skin::PirkMenuRow item(const char* title, const QString& symbol, std::function<void()> action,
                       const char* help = nullptr)
{
    skin::PirkMenuRow row;
    row.kind = skin::PirkMenuRow::Kind::item;
    row.title = foundation::localized(title);
    row.symbol = symbol;
    row.action = std::move(action);
    if (help) {
        row.help = foundation::localized(help);
    }
    return row;
}

} // namespace

// Only binds references. StatusMenu takes this object in its constructor and this one takes
// StatusMenu, so one of the two is bound before its own constructor has run, and neither
// constructor may call into the other.
StatusMenuContent::StatusMenuContent(CaptureEntry& captures, ImageOpening& imageOpening, StatusMenu& menu,
                                     ShellPeers& peers, RecordingControls& recording, SettingsReset& reset,
                                     SaveFolderActions& saveFolders, SettingsActions& settings,
                                     ShelfSwitches& shelfSwitches, ShelfWiring& shelfWiring, ShortcutManager& shortcuts,
                                     SupportWindows& supportWindows, ShellTermination& termination,
                                     UpdateWiring& updateWiring)
    : m_captures(captures), m_imageOpening(imageOpening), m_menu(menu), m_peers(peers), m_recording(recording),
      m_reset(reset), m_saveFolders(saveFolders), m_settings(settings), m_shelfSwitches(shelfSwitches),
      m_shelfWiring(shelfWiring), m_shortcuts(shortcuts), m_supportWindows(supportWindows), m_termination(termination),
      m_updateWiring(updateWiring)
{
}

// Two kinds of missing text are told apart: a list too short to hold the action gives an empty
// detail, while an action that is listed without a binding says so in words.
QString StatusMenuContent::shortcutDetail(ShortcutAction action) const
{
    const auto& bindings = m_shortcuts.bindings();
    if (bindings.size() <= shortcutIndex(action)) {
        return {};
    }
    const auto& binding = shortcutBinding(bindings, action);
    return binding ? binding->displayText() : foundation::localized("未设置");
}

skin::PirkMenuRow StatusMenuContent::shortcutItem(const QString& title, const QString& symbol, ShortcutAction action,
                                                  std::function<void()> run)
{
    skin::PirkMenuRow row;
    row.title = title;
    row.symbol = symbol;
    row.detail = shortcutDetail(action);
    row.shortcutAction = shortcutIndex(action);
    row.action = std::move(run);
    return row;
}

skin::PirkMenuRow StatusMenuContent::shortcutItem(ShortcutAction action, const QString& symbol,
                                                  std::function<void()> run)
{
    const ShortcutActionRow& row = shortcutActionRow(action);
    // An explicit run wins. Without one, an action that has a capture request starts that request,
    // copied into the closure so that it doesn't depend on the table row; an action with neither
    // keeps an empty callback.
    if (!run && row.request) {
        run = foundation::weakly(
            *this, [request = *row.request](StatusMenuContent& a) { a.m_captures.startCapture(request); });
    }
    return shortcutItem(foundation::localized(QString::fromUtf8(row.titleKey)), symbol, action, std::move(run));
}

skin::PirkMenuRows StatusMenuContent::statusMenuRows()
{
    skin::PirkMenuRows rows;
    // The header is a function, not finished content, so count, status and latest picture are read
    // when the popup asks for them.
    rows.append(skin::PirkMenuRow::header(foundation::weaklyOr(
        *this, skin::MenuHeaderContent{foundation::localized(QStringLiteral("随时开始截图")), {}, {}},
        [](StatusMenuContent& a) { return a.menuHeaderContent(); })));

    rows.append(skin::PirkMenuRow::caption(foundation::localized("截图")));
    rows.append(shortcutItem(ShortcutAction::areaCapture, "viewfinder"));
    rows.append(shortcutItem(ShortcutAction::scrollingCapture, "scroll"));
    rows.append(shortcutItem(ShortcutAction::fullScreenCapture, "rectangle"));
    // Passes its own callback because a timed capture begins through beginTimedCapture() and not
    // through the plain startCapture() that shortcutItem() falls back to.
    skin::PirkMenuRow timed =
        shortcutItem(ShortcutAction::timedCapture, "timer",
                     foundation::weakly(*this, [](StatusMenuContent& a) { a.m_captures.beginTimedCapture(); }));
    timed.help = foundation::localized("先框选并调整区域，再由灵动岛倒计时自动抓取，适合录制悬停或右键菜单。");
    rows.append(timed);
    skin::PirkMenuRow captureSettings =
        item("截图设置", "slider.horizontal.3", {}, "设置截图保存位置或打开截图文件夹。");
    captureSettings.detail = QStringLiteral("›");
    captureSettings.submenu =
        foundation::weaklyOr(*this, skin::PirkMenuRows{}, [](StatusMenuContent& a) { return a.captureSettingsRows(); });
    rows.append(captureSettings);
    // At most one stop row appears, and a timed capture takes precedence. A recording session
    // rules out the second branch, since the recording rows below have their own way to stop.
    if (m_captures.timedCaptureRunning()) {
        rows.append(item("取消定时截图", "xmark.circle",
                         foundation::weakly(*this, [](StatusMenuContent& a) { a.m_captures.stop(); })));
    } else if (m_captures.isBusy() && !m_recording.hasSession()) {
        rows.append(item("停止当前选取/长截图", "stop.circle",
                         foundation::weakly(*this, [](StatusMenuContent& a) { a.m_captures.stop(); })));
    }

    rows.append(skin::PirkMenuRow::caption(foundation::localized("录屏")));
    const RecordingPort* recording = m_peers.recording();
    // Stays empty without a recording port. An empty optional compares unequal to every phase, so
    // the tests below need no null check of their own.
    const std::optional<RecordingPhase> phase = recording ? std::optional(recording->phase()) : std::nullopt;
    if (phase == RecordingPhase::recording || phase == RecordingPhase::paused) {
        const bool recordingNow = phase == RecordingPhase::recording;
        rows.append(item(recordingNow ? "暂停录屏" : "继续录屏", recordingNow ? "pause.circle" : "play.circle",
                         foundation::weakly(*this, [](StatusMenuContent& a) { a.m_recording.togglePause(); })));
    }
    // No port offers to pick a region, ready offers to start, and every other phase offers to stop
    // and save. A phase that is none of ready, recording and paused would get this row without the
    // pause and discard rows.
    const char* recordTitle = !phase                ? "选区录屏"
        : phase == recording::RecordingPhase::ready ? "开始录屏"
                                                    : "停止并保存录屏";
    const bool recordingStarted = phase && phase != recording::RecordingPhase::ready;
    // All three titles share one callback and one shortcut. toggleRegionRecording() is given no
    // phase, so what happens depends on the state at the click, not on the title shown.
    rows.append(shortcutItem(foundation::localized(recordTitle), recordingStarted ? "stop.circle" : "record.circle",
                             ShortcutAction::regionRecording, foundation::weakly(*this, [](StatusMenuContent& a) {
                                 a.m_captures.toggleRegionRecording();
                             })));
    if (phase == RecordingPhase::recording || phase == RecordingPhase::paused) {
        rows.append(item("丢弃录屏", "trash",
                         foundation::weakly(*this, [](StatusMenuContent& a) { a.m_recording.discard(); })));
    }
    // Left out as soon as a recording port exists; from then on the row above is the one that
    // starts or stops the recording.
    if (!recording) {
        rows.append(shortcutItem(
            ShortcutAction::fullScreenRecording, "display",
            foundation::weakly(*this, [](StatusMenuContent& a) { a.m_captures.toggleFullScreenRecording(); })));
    }
    skin::PirkMenuRow recordingSettings =
        item("录屏设置", "slider.horizontal.3", {}, "设置录屏画质（4K / 2K / 1080p）与独立录屏保存位置。");
    recordingSettings.detail = skin::submenuDetail(
        recordingQualityShortLabel(recording::recordingQualitySetting(foundation::standardDefaults())));
    recordingSettings.submenu = foundation::weaklyOr(*this, skin::PirkMenuRows{},
                                                     [](StatusMenuContent& a) { return a.recordingSettingsRows(); });
    rows.append(recordingSettings);

    rows.append(skin::PirkMenuRow::caption(foundation::localized("工具")));
    rows.append(
        shortcutItem(ShortcutAction::screenColorPicking, "eyedropper.halffull",
                     foundation::weakly(*this, [](StatusMenuContent& a) { a.m_captures.beginColorPicking(); })));
    rows.append(shortcutItem(ShortcutAction::screenRuler, "ruler"));

    rows.append(skin::PirkMenuRow::caption(foundation::localized("灵动岛展示架")));
    // Without a shelf the switch reads as on; otherwise it is the reverse of the stored paused
    // setting, so paused = true gives off and the crossed-out eye.
    const bool shelfOn =
        !m_peers.shelf() || !platform::readSetting(foundation::standardDefaults(), shelf::ShelfSettings::paused);
    skin::PirkMenuRow shelf =
        shortcutItem(foundation::localized("展示架"), shelfOn ? "eye" : "eye.slash", ShortcutAction::silenceShelf,
                     foundation::weakly(*this, [](StatusMenuContent& a) { a.m_shelfSwitches.shelfSwitchChanged(); }));
    shelf.toggle = shelfOn;
    // The symbol set above fits only the state at building time; this function gives the one that
    // belongs to either state once the switch is flipped.
    shelf.symbolForState = [](bool on) { return on ? QStringLiteral("eye") : QStringLiteral("eye.slash"); };
    shelf.help =
        foundation::localized("开启：恢复展示架并允许自动弹出。关闭：静默展示架，图片仍保留。也可长按展示架胶囊静默。");
    rows.append(shelf);
    skin::PirkMenuRow airDrop =
        item("隔空投送入架", "antenna.radiowaves.left.and.right", {},
             "设置隔空投送图片处理方式：关闭、仅暂存到展示架，或挂上展示架并保留访达「下载」原文件。");
    airDrop.detail = airDropMenuStatusText(foundation::standardDefaults());
    airDrop.submenu =
        foundation::weaklyOr(*this, skin::PirkMenuRows{}, [](StatusMenuContent& a) { return a.airDropRows(); });
    rows.append(airDrop);
    // The shelf is looked up when the row is clicked, not when it is built, because it may be
    // missing at either time; without one the click does nothing.
    skin::PirkMenuRow paste =
        item("挂入剪贴板图片", "plus.rectangle.on.rectangle", foundation::weakly(*this, [](StatusMenuContent& a) {
                 if (ShelfPort* shelf = a.m_peers.shelf()) {
                     shelf->paste();
                 }
             }));
    // Plain text, not a shortcut binding: no shortcutAction is set on this row, so the text
    // doesn't follow the shortcut table.
    paste.detail = QStringLiteral("Ctrl+V");
    rows.append(paste);
    rows.append(item("打开图片…", "photo",
                     foundation::weakly(*this, [](StatusMenuContent& a) { a.m_imageOpening.openImage(); })));
    rows.append(skin::PirkMenuRow::separator());

    // The help mentions touch feedback only where settingsRows() also offers its switch; both ask
    // isAvailable(), so change them together.
    skin::PirkMenuRow settings = platform::service<platform::Haptics>().isAvailable()
        ? item("设置", "gearshape", {}, "展开设置：深色主题、微风轻摆、音效和触感反馈。")
        : item("设置", "gearshape", {}, "展开设置：深色主题、微风轻摆与音效。");
    settings.detail = QStringLiteral("›");
    settings.submenu =
        foundation::weaklyOr(*this, skin::PirkMenuRows{}, [](StatusMenuContent& a) { return a.settingsRows(); });
    rows.append(settings);

    // First drawing and later refresh use the same state function, so the switch can show what
    // loginItemRowState() reports and not a state assumed from the click.
    const skin::PirkMenuRow::ToggleState login = m_settings.loginItemRowState();
    skin::PirkMenuRow loginRow;
    loginRow.title = login.title;
    loginRow.help = login.help;
    loginRow.symbol = QStringLiteral("power");
    loginRow.toggle = login.isOn;
    loginRow.toggleRefresh =
        foundation::weaklyOr(*this, skin::PirkMenuRow::ToggleState{false, foundation::localized("开机自动启动"), {}},
                             [](StatusMenuContent& a) { return a.m_settings.loginItemRowState(); });
    loginRow.action = foundation::weakly(*this, [](StatusMenuContent& a) { a.m_settings.loginItemSwitchChanged(); });
    rows.append(loginRow);

    rows.append(item("全部恢复预设…", "arrow.counterclockwise",
                     foundation::weakly(*this, [](StatusMenuContent& a) { a.m_reset.confirmResetAllSettings(); }),
                     "恢复所有快捷键、展示架外观与悬停提示、保存位置、音效触感及水印偏好为出厂初始设置；不会删除已保存"
                     "文件和暂存内容。"));
    rows.append(item("使用说明", "questionmark.circle",
                     foundation::weakly(*this, [](StatusMenuContent& a) { a.m_supportWindows.showHelp(); })));
    skin::PirkMenuRow about =
        item("关于 Vorquell", "info.circle",
             foundation::weakly(*this, [](StatusMenuContent& a) { a.m_supportWindows.showAbout(); }),
             "查看版本信息、访问官网或联系支持。");
    about.detail = QStringLiteral("v") + QCoreApplication::applicationVersion();
    rows.append(about);
    // The version comes from StatusMenu, which also uses it for the badge and tooltip, so this row
    // can't name a different release than they do.
    if (const auto& availableVersion = m_menu.availableVersion()) {
        skin::PirkMenuRow update =
            item("有可用更新", "arrow.down.circle",
                 foundation::weakly(*this, [](StatusMenuContent& a) { a.m_updateWiring.presentAvailableRelease(); }));
        update.detail = QStringLiteral("v") + *availableVersion;
        rows.append(update);
    }
    rows.append(item("退出 Vorquell", "rectangle.portrait.and.arrow.right",
                     foundation::weakly(*this, [](StatusMenuContent& a) { a.m_termination.quit(); })));
    return rows;
}

// The choose, open and (when offered) restore rows of one save folder.
static void appendSaveFolderRows(skin::PirkMenuRows& rows, SaveFolderActions& folders, const SaveFolderKind& kind,
                                 bool offerRestore)
{
    // The path is read once and goes into the help texts of both the choose and the open row, so
    // those texts hold until the rows are built again.
    auto& preferences = foundation::standardDefaults();
    const QString path = kind.resolver(preferences).toLocalFile();
    const SaveFolderKind* k = &kind; // the kinds live as long as the program
    skin::PirkMenuRow choose = item("", "folder.badge.plus",
                                    foundation::weakly(folders, [k](SaveFolderActions& f) { f.chooseSaveFolder(*k); }));
    choose.title = foundation::localized(kind.chooseTitle);
    choose.detail = saveFolderName(kind, preferences); // whole: a long name is elided where it is drawn
    choose.help = foundation::localized(kind.chooseHelp, {path});
    rows.append(choose);
    skin::PirkMenuRow open =
        item("", "folder", foundation::weakly(folders, [k](SaveFolderActions& f) { f.openSaveFolder(*k); }));
    open.title = foundation::localized(kind.openTitle);
    open.help = path;
    rows.append(open);
    // The caller decides, as the two kinds test the stored value differently. The help text names
    // the default folder, and that name is itself a key to translate first.
    if (offerRestore) {
        skin::PirkMenuRow restore =
            item("恢复默认保存位置", "arrow.uturn.backward",
                 foundation::weakly(folders, [k](SaveFolderActions& f) { f.restoreSaveFolder(*k); }));
        restore.help = foundation::localized(kind.restoreHelp, {foundation::localized(kind.defaultNameKey)});
        rows.append(restore);
    }
}

skin::PirkMenuRows StatusMenuContent::captureSettingsRows()
{
    skin::PirkMenuRows rows;
    rows.append(skin::PirkMenuRow::caption(foundation::localized("截图存储")));
    // Any stored value offers the restore row here, only an absolute path for recordings.
    const SaveFolderKind& kind = SaveFolderKind::screenshots();
    // has_value() is true even for an empty or unusable path, so such a setting can still be put
    // back to the default from here.
    appendSaveFolderRows(rows, m_saveFolders, kind, foundation::standardDefaults().stringValue(kind.key).has_value());
    return rows;
}

skin::PirkMenuRows StatusMenuContent::recordingSettingsRows()
{
    const SaveFolderKind& kind = SaveFolderKind::recordings();
    auto& preferences = foundation::standardDefaults();
    const recording::RecordingQuality current = recording::recordingQualitySetting(preferences);
    // Indexed by the numeric value of the quality, not by its place in kRecordingQualities: value
    // 1 takes the second text. A new quality needs a text at its own position, or the lookup below
    // could read past the end.
    static const char* const helps[] = {
        "最高 4K / 60 帧，硬件 HEVC 编码，适合演示代码、UI 细节与高刷动效；文件体积较大。",
        "最高 2K / 60 帧，硬件 H.264 编码，兼顾 Retina 清晰度、丝滑帧率与体积。",
        "最高 1080p / 30 帧，体积小、发送聊天最快，适合日常沟通与长时录屏。",
    };
    skin::PirkMenuRows rows;
    rows.append(skin::PirkMenuRow::caption(foundation::localized("录屏画质")));
    for (const recording::RecordingQuality quality : kRecordingQualities) {
        skin::PirkMenuRow row;
        row.title = foundation::localized(recordingQualityLongLabelKey(quality));
        row.symbol = recordingQualitySymbol(quality);
        row.help = foundation::localized(helps[static_cast<int>(quality)]);
        row.checked = quality == current;
        row.action =
            foundation::weakly(*this, [quality](StatusMenuContent& a) { a.m_settings.setRecordingQuality(quality); });
        rows.append(row);
    }
    rows.append(skin::PirkMenuRow::caption(foundation::localized("录屏存储")));
    // An unset key becomes an empty string and offers no restore row; a stored "/data/rec" does, a
    // stored "rec" doesn't.
    appendSaveFolderRows(rows, m_saveFolders, kind,
                         preferences.stringValue(kind.key).value_or(QString()).startsWith('/'));
    return rows;
}

skin::PirkMenuRows StatusMenuContent::airDropRows()
{
    auto& preferences = foundation::standardDefaults();
    // Two stored settings make three visible states: off, on with the shelf only, and on with the
    // file kept. The scheme is read even while intake is off, but then neither scheme row is
    // ticked.
    const bool on = platform::readSetting(preferences, ShellSettings::airDropIntake);
    const bool keep = airDropKeepsInFinder(preferences);
    skin::PirkMenuRows rows;
    skin::PirkMenuRow intake =
        item("自动接管隔空投送", "antenna.radiowaves.left.and.right",
             foundation::weakly(*this, [](StatusMenuContent& a) { a.m_settings.toggleAirDropIntake(); }),
             "开启后自动识别隔空投送图片并挂上展示架；普通浏览器下载与非图片文件不受影响。");
    intake.toggle = on;
    intake.toggleRefresh = foundation::weaklyOr(
        *this, skin::PirkMenuRow::ToggleState{false, foundation::localized("自动接管隔空投送"), {}},
        [](StatusMenuContent& a) { return a.m_settings.airDropIntakeRowState(); });
    rows.append(intake);
    rows.append(skin::PirkMenuRow::caption(foundation::localized("入架方案")));
    skin::PirkMenuRow shelfOnly =
        item("仅暂存到展示架", "tray.and.arrow.down",
             foundation::weakly(*this, [](StatusMenuContent& a) { a.m_settings.chooseAirDropScheme(false); }),
             "挂上展示架后，将访达「下载」里的原文件移入废纸篓，不在下载目录堆积。");
    // With on true and keep false this row is ticked and the next is not; with on false both are
    // unticked and disabled, whatever the stored scheme says. The two can't be ticked together,
    // since one needs keep and the other its opposite.
    shelfOnly.checked = on && !keep;
    shelfOnly.disabled = !on;
    rows.append(shelfOnly);
    skin::PirkMenuRow keepRow =
        item("挂入展示架并存入访达", "folder",
             foundation::weakly(*this, [](StatusMenuContent& a) { a.m_settings.chooseAirDropScheme(true); }),
             "自动挂上顶部展示架方便直接拖用，同时在访达「下载」文件夹保留原图。");
    keepRow.checked = on && keep;
    keepRow.disabled = !on;
    rows.append(keepRow);
    return rows;
}

skin::PirkMenuRows StatusMenuContent::settingsRows()
{
    skin::PirkMenuRows rows;
    // Capturing by reference works because the helper is used only inside this call. Each use
    // appends one row, so the order of calls is the order of the rows. The actions passed in
    // outlive the call and so must not refer to local variables.
    const auto switchItem = [&](const char* title, const char* symbol, const char* help, bool isOn,
                                std::function<void()> action) {
        skin::PirkMenuRow row = item(title, QString::fromLatin1(symbol), std::move(action), help);
        row.toggle = isOn;
        rows.append(row);
    };
    switchItem("深色主题", "circle.lefthalf.filled",
               "开启后展示架、右键菜单、预览、多图对比、使用说明与灵动岛统一切换为深色外观，关闭恢复浅色外观；图片内容"
               "不变，选择自动保存。",
               m_settings.isDarkTheme(),
               foundation::weakly(*this, [](StatusMenuContent& a) { a.m_settings.toggleDarkTheme(); }));
    switchItem("微风轻摆", "wind", "展示架展开时卡片和挂线会轻柔摆动，系统开启「减少动态效果」时自动停止。",
               !m_peers.shelf() || m_peers.shelf()->isBreezeEnabled(),
               foundation::weakly(*this, [](StatusMenuContent& a) { a.m_shelfSwitches.toggleBreeze(); }));
    switchItem(
        "音效", "speaker.wave.2",
        "默认开启。截图、复制、保存、卸下、撤销及录屏等关键结果播放轻提示音。关闭后也不会播放错误音；跟随系统音量。",
        foundation::AppFeedback::shared().soundEnabled(),
        foundation::weakly(*this, [](StatusMenuContent& a) { a.m_settings.toggleSound(); }));
    // A switch for a device this desktop does not have would change nothing.
    if (platform::service<platform::Haptics>().isAvailable()) {
        switchItem("触感反馈", "hand.tap",
                   "默认开启。关键操作完成时轻触感反馈，可独立关闭。仅支持具备触感反馈的触控板；普通鼠标或不支持的设备"
                   "不会振动。",
                   foundation::AppFeedback::shared().hapticsEnabled(),
                   foundation::weakly(*this, [](StatusMenuContent& a) { a.m_settings.toggleHaptics(); }));
    }
    // Offered only when there is an update controller with a feed. The callback tests updates()
    // again because it runs later, when the answer may have changed.
    if (m_updateWiring.updates() && m_updateWiring.updates()->hasFeed()) {
        rows.append(item("开启系统更新通知…", "bell", foundation::weakly(*this, [](StatusMenuContent& a) {
                             if (a.m_updateWiring.updates()) {
                                 a.m_updateWiring.updates()->enableNotifications();
                             }
                         })));
    }
    return rows;
}

// Works without a shelf: count is 0, paused is false and the line reads as ready, with no
// thumbnail and no way to open a recent picture set. With 3 records on a paused shelf it reads 3
// and silenced.
skin::MenuHeaderContent StatusMenuContent::menuHeaderContent()
{
    ShelfPort* shelf = m_peers.shelf();
    const int count = shelf ? shelf->recordCount() : 0;
    const bool paused = shelf && platform::readSetting(foundation::standardDefaults(), shelf::ShelfSettings::paused);
    skin::MenuHeaderContent content;
    content.statusText = foundation::localized(QStringLiteral("{0} 项暂存 · {1}"),
                                               {count, foundation::localized(paused ? "已静默" : "就绪")});
    if (const auto recent = shelf ? shelf->recentItem() : std::nullopt) {
        content.recentThumbnail = recent->thumbnail;
        // Only the id goes into the closure, because recent ends with this block; at the click the
        // shelf wiring is asked for the item by that id.
        const QUuid id = recent->id;
        content.openRecent = foundation::weakly(
            *this, [id](StatusMenuContent& a, QRectF anchor) { a.m_shelfWiring.openRecentFromMenu(id, anchor); });
    }
    return content;
}

} // namespace vq::app
