// The actions behind the settings rows of the status menu.
#include "app/PirkApp.h"


#include "app/AppLog.h"
#include "app/ResetAllSettings.h"
#include "app/ShellAlerts.h"
#include "app/shortcuts/MenuShortcutEditing.h"
#include "app/shortcuts/ShortcutManager.h"
#include "foundation/AppFeedback.h"
#include "foundation/FeedbackSettings.h"
#include "foundation/Localized.h"
#include "foundation/ScreenLookup.h"
#include "foundation/StandardDefaults.h"
#include "platform/LoginItem.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "skin/FloatingWindow.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkMenuView.h"
#include "skin/menu/PirkPopup.h"
#include "support/UpdateController.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace vq {

namespace {

QString L(const char* key)
{
    return localized(QString::fromUtf8(key));
}

// The island's shelf-pause toast on the screen under the pointer; false when it cannot show.
bool shelfPauseToast(IslandPort* island, bool silenced, const QString& text)
{
    const platform::ScreenRef screen = screenContaining(platform::service<platform::Screens>().mouseLocation());
    if (!island || !screen) {
        return false;
    }
    island->showShelfPauseToast(silenced, text, screen);
    return true;
}

} // namespace

bool PirkApp::isDarkTheme() const
{
    return platform::readSetting(standardDefaults(), ShellSettings::darkTheme);
}

void PirkApp::applyAppearance()
{
    const bool dark = isDarkTheme();
    if (island) {
        island->setDark(dark);
    }
    // The editor, comparison, help and about windows apply it once they exist; menus take it
    // when they are built.
}

void PirkApp::toggleDarkTheme()
{
    const bool dark = !isDarkTheme();
    platform::writeSetting(standardDefaults(), ShellSettings::darkTheme, dark);
    if (filmShelf) {
        filmShelf->applyDarkTheme(dark);
    }
    applyAppearance();
    // After the switch has finished handling its click in the old menu.
    QPointer<PirkApp> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->rebuildOpenMenu();
        }
    });
}

void PirkApp::rebuildOpenMenu()
{
    if (!m_popup || !m_popup->panel() || !m_popup->panel()->isVisible()) {
        return;
    }
    const QPoint origin = m_popup->panel()->pos();
    QString openTitle;
    if (MenuRowButton* source = m_popup->submenuSource(); source && m_popup->submenuPopup()) {
        openTitle = source->row().title;
    }
    PirkPopup* old = m_popup;
    old->onDismiss = nullptr;
    old->dismiss();
    old->deleteLater();
    m_popup = nullptr;

    auto* popup = new PirkPopup(statusMenuRows(), !isDarkTheme(), false,
                                std::make_unique<MenuShortcutEditing>(*m_shortcuts), std::nullopt, QPointF());
    attachPopup(popup);
    popup->panel()->move(origin);
    popup->present();
    qCInfo(lcApp) << "status menu rebuilt";
    if (!openTitle.isEmpty()) {
        for (MenuRowButton* button : popup->menuView()->buttons()) {
            if (button->row().title == openTitle) {
                popup->openSubmenu(button, false);
                break;
            }
        }
    }
}

void PirkApp::toggleBreeze()
{
    if (!filmShelf) {
        return;
    }
    const bool on = !filmShelf->isBreezeEnabled();
    filmShelf->setBreezeEnabled(on);
    const bool empty = filmShelf->recordCount() == 0;
    if (on) {
        const QString text = L("已开启微风轻摆");
        if (empty) {
            islandToast(text, QStringLiteral("wind"));
        } else {
            filmShelf->reveal(4.5);
            filmShelf->showStatus(text, 2.6);
        }
    } else {
        const QString text = L("已关闭微风轻摆");
        if (!empty && filmShelf->isRevealed()) {
            filmShelf->showStatus(text, 2.6);
        } else {
            islandToast(text, QStringLiteral("wind"));
        }
    }
}

void PirkApp::toggleSound()
{
    const bool wasOn = AppFeedback::shared().soundEnabled();
    platform::writeSetting(standardDefaults(), FeedbackSettings::soundEnabled, !wasOn);
    if (wasOn) {
        AppFeedback::shared().stopAllSounds();
    }
}

void PirkApp::toggleHaptics()
{
    platform::writeSetting(standardDefaults(), FeedbackSettings::hapticsEnabled, !AppFeedback::shared().hapticsEnabled());
}

PirkMenuRow::ToggleState PirkApp::loginItemRowState() const
{
    using Status = platform::LoginItem::Status;
    switch (platform::service<platform::LoginItem>().status()) {
    case Status::notRegistered:
        return {false, L("开机自动启动"), L("已关闭：登录后不会自动启动 Vorquell。开启后由桌面的自动启动管理。")};
    case Status::enabled:
        return {true, L("开机自动启动"), L("已开启：登录后自动启动 Vorquell。关闭开关即可停用。")};
    case Status::requiresApproval:
        return {false, L("开机自动启动 · 待允许"), L("系统尚未允许，当前未开启。点击开关打开系统登录项设置，允许 Vorquell 后再打开菜单查看状态。")};
    case Status::notFound:
        return {false, L("开机自动启动 · 未就绪"),
                L("自动启动项指向的程序已不存在。开启可重新注册；当前未确认启用。")};
    case Status::unknown:
        break;
    }
    return {false, L("开机自动启动"), L("暂时无法确认自动启动状态，请在桌面设置中检查。")};
}

void PirkApp::loginItemSwitchChanged()
{
    using Status = platform::LoginItem::Status;
    auto& loginItem = platform::service<platform::LoginItem>();
    QString error;
    bool ok = true;
    switch (loginItem.status()) {
    case Status::requiresApproval:
        loginItem.openSettings();
        break;
    case Status::enabled:
        ok = loginItem.unregisterItem(&error);
        break;
    default:
        ok = loginItem.registerItem(&error);
        if (ok && loginItem.status() == Status::requiresApproval) {
            loginItem.openSettings();
        }
        break;
    }
    if (!ok) {
        qCWarning(lcApp) << "login item not changed:" << error;
        cancelPendingMenuPresentation();
        showShellError(L("未能更改开机自动启动，设置未生效。请检查自动启动文件夹的权限。"));
    }
}

void PirkApp::toggleShelfPause(bool announce)
{
    if (!filmShelf) {
        return;
    }
    if (announce && m_popup && m_popup->panel() && m_popup->panel()->isVisible()) {
        cancelPendingMenuPresentation();
        dismissPopup();
    }
    auto& preferences = standardDefaults();
    if (!platform::readSetting(preferences, ShellSettings::shelfPaused) && filmShelf->isShelfEnabled()) {
        filmShelf->setPaused(true);
        if (island) {
            island->setBeckon(false);
        }
        if (announce) {
            AppFeedback::shared().play(FeedbackEvent::toggleOff);
            const auto& bindings = m_shortcuts->bindings();
            const QString text = bindings.size() < 7 || !bindings[6]
                                     ? L("已静默展示架 · 可在菜单恢复")
                                     : localized(QStringLiteral("已静默展示架 · 按 {0} 恢复"), {bindings[6]->displayText()});
            if (!shelfPauseToast(island.get(), true, text)) {
                islandToast(text, QStringLiteral("eye.slash"));
            }
        }
        return;
    }
    resumeShelf();
    if (announce) {
        AppFeedback::shared().play(FeedbackEvent::toggleOn);
        filmShelf->showStatus(L("展示架已恢复"), 2.6);
        if (!shelfPauseToast(island.get(), false, L("展示架已恢复"))) {
            islandToast(L("展示架已恢复"), QStringLiteral("eye"));
        }
    }
}

void PirkApp::resumeShelf()
{
    if (!filmShelf) {
        return;
    }
    platform::writeSetting(standardDefaults(), ShellSettings::shelfPaused, false);
    filmShelf->schedulePointerTick(0.08);
    if (!filmShelf->isShelfEnabled()) {
        platform::writeSetting(standardDefaults(), ShellSettings::shelfEnabled, true);
        filmShelf->schedulePointerTick(0.08);
    }
    filmShelf->reveal(2.0);
}

void PirkApp::shelfSwitchChanged()
{
    if (!filmShelf) {
        return;
    }
    if (!platform::readSetting(standardDefaults(), ShellSettings::shelfPaused) && filmShelf->isShelfEnabled()) {
        filmShelf->setPaused(true);
        if (island) {
            island->setBeckon(false);
        }
    } else {
        resumeShelf();
    }
}

PirkMenuRow::ToggleState PirkApp::airDropIntakeRowState() const
{
    return {platform::readSetting(standardDefaults(), ShellSettings::airDropIntake), L("自动接管隔空投送"),
            L("开启后自动识别隔空投送图片并挂上展示架；普通浏览器下载与非图片文件不受影响。")};
}

void PirkApp::toggleAirDropIntake()
{
    auto& preferences = standardDefaults();
    const bool on = !platform::readSetting(preferences, ShellSettings::airDropIntake);
    platform::writeSetting(preferences, ShellSettings::airDropIntake, on);
    // The Downloads watcher starts and stops with the preference once it exists.
    if (!m_popup) {
        return;
    }
    MenuRowButton* source = m_popup->submenuSource();
    if (!source) {
        return;
    }
    source->setShortcutText(airDropMenuStatusText(preferences));
    // The scheme rows follow the switch: the submenu is built again in place.
    if (m_popup->submenuPopup()) {
        QPointer<PirkPopup> root(m_popup);
        QPointer<MenuRowButton> button(source);
        QTimer::singleShot(0, this, [root, button] {
            if (root && button && !root->isDismissed()) {
                root->closeSubmenu();
                root->openSubmenu(button, false);
            }
        });
    }
}

void PirkApp::chooseAirDropScheme(bool keepInFinder)
{
    auto& preferences = standardDefaults();
    if (!platform::readSetting(preferences, ShellSettings::airDropIntake)) {
        return;
    }
    platform::writeSetting(preferences, ShellSettings::airDropScheme,
                           keepInFinder ? QStringLiteral("keepInFinder") : QStringLiteral("shelfOnly"));
    AppFeedback::shared().play(FeedbackEvent::adjust);
    if (filmShelf) {
        filmShelf->reveal(2.2);
        filmShelf->showStatus(keepInFinder ? L("隔空投送：挂入展示架并存入访达") : L("隔空投送：仅暂存到展示架"), 2.6);
    }
}

void PirkApp::setRecordingQuality(int preset)
{
    saveRecordingQualitySetting(standardDefaults(), preset);
    AppFeedback::shared().play(FeedbackEvent::adjust);
    islandToast(localized(QStringLiteral("录屏画质：{0}"), {localized(recordingQualityLongLabelKey(preset))}),
                recordingQualitySymbol(preset));
}

void PirkApp::setAutomaticUpdateChecks(bool on)
{
    platform::writeSetting(standardDefaults(), ShellSettings::automaticUpdateChecks, on);
    if (m_updates) {
        m_updates->reschedule();
        if (on) {
            m_updates->checkIfDue(platform::service<platform::Clock>().wallTime());
        }
    }
    AppFeedback::shared().play(on ? FeedbackEvent::toggleOn : FeedbackEvent::toggleOff);
}

// Save folders --------------------------------------------------------------------------------

void PirkApp::chooseSaveFolder(const SaveFolderKind& kind)
{
    cancelPendingMenuPresentation();
    auto& preferences = standardDefaults();
    const QString current = kind.resolver(preferences).toLocalFile();
    const QString start = QFileInfo::exists(current) ? current : QFileInfo(current).absolutePath();
    const auto chosen = shellAlertRunners().chooseFolder(localized(kind.panelTitle), localized(kind.panelMessage),
                                                         L("选择"), start);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    const QString error = storeSaveFolder(kind, QUrl::fromLocalFile(*chosen), preferences);
    if (!error.isEmpty()) {
        showShellError(error);
        return;
    }
    islandToast(localized(kind.chosenToast, {saveFolderName(kind, preferences)}), QStringLiteral("folder.badge.plus"));
}

void PirkApp::restoreSaveFolder(const SaveFolderKind& kind)
{
    auto& preferences = standardDefaults();
    preferences.remove(kind.key);
    islandToast(localized(kind.restoredToast, {saveFolderName(kind, preferences)}), QStringLiteral("arrow.uturn.backward"));
}

void PirkApp::openSaveFolder(const SaveFolderKind& kind)
{
    const QString path = ensureSaveFolder(kind, standardDefaults());
    const QString failure = localized(kind.openFailure);
    if (path.isEmpty()) {
        showShellError(failure);
        return;
    }
    // Both folders report a file manager that did not open (the screenshot one included).
    QPointer<PirkApp> self(this);
    platform::service<platform::Workspace>().openUrlReporting(QUrl::fromLocalFile(path), [self, failure](bool opened) {
        if (!opened && self) {
            showShellError(failure);
        }
    });
}

// Reset of all settings -----------------------------------------------------------------------

void PirkApp::confirmResetAllSettings()
{
    cancelPendingMenuPresentation();
    const bool confirmed = shellAlertRunners().confirm(
        L("确定全部恢复预设？"),
        L("将把快捷键、保存位置、展示架外观与胶囊悬停提示、微风轻摆、音效触感、录屏画质与存储、录屏声音、定时截图记忆、打码样式及水印偏好全部恢复为初始状态。\n\n已保存的截图录屏和展示架暂存图片不会被删除。"),
        L("取消"), L("全部恢复预设"));
    if (confirmed) {
        resetAllSettings(standardDefaults(), true);
    }
}

void PirkApp::resetAllSettings(platform::Preferences& preferences, bool announce)
{
    removeAllResettableSettings(preferences);
    if (&preferences == &standardDefaults()) {
        m_scrollAutoSpeed = ScrollAutoSpeed::normal;
        m_shortcuts->resetToDefaults();
        // AirDrop intake now reads off; the Downloads watcher follows once it exists.
        platform::writeSetting(preferences, ShellSettings::automaticUpdateChecks, true);
        if (m_updates) {
            m_updates->reschedule();
        }
        refreshStatusToolTip();
        if (filmShelf) {
            filmShelf->restoreDefaults(announce);
        }
        applyAppearance();
    }
    if (announce) {
        AppFeedback::shared().play(FeedbackEvent::undo);
    }
}

} // namespace vq
