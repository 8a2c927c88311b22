/*
 * Carries out the switches and choices of the settings menu. A preference is written first, and
 * then whatever is already running is brought in line: the island, the shelf, sounds or the update
 * schedule. The login item is different, as its state belongs to the platform service and is asked
 * for each time. The shelf, the island and an open menu may be absent, so their pointers are
 * tested before use. Menus are rebuilt on a later turn of the event loop, because the click that
 * led there is still being handled inside them.
 */
#include "app/SettingsActions.h"

#include "app/AirDropWiring.h"
#include "app/AppLog.h"
#include "app/ShellAlerts.h"
#include "app/ShellPeers.h"
#include "app/ShellSettings.h"
#include "app/StatusMenu.h"
#include "app/UpdateWiring.h"
#include "foundation/AppFeedback.h"
#include "foundation/FeedbackSettings.h"
#include "foundation/Localized.h"
#include "foundation/StandardDefaults.h"
#include "platform/Clock.h"
#include "platform/DesktopAppearance.h"
#include "platform/LoginItem.h"
#include "platform/Services.h"
#include "shelf/controller/ShelfSettings.h"
#include "skin/Motion.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"
#include "support/SupportSettings.h"
#include "support/UpdateController.h"

#include <QPointer>
#include <QTimer>

namespace vq::app {

SettingsActions::~SettingsActions()
{
    // The provider that applyAppearance installs is global and would outlast this object, so an
    // empty one takes its place.
    skin::setReducedMotionProvider({});
}

bool SettingsActions::isDarkTheme() const
{
    return platform::readSetting(foundation::standardDefaults(), shelf::ShelfSettings::darkCord);
}

void SettingsActions::applyAppearance()
{
    // Read at every use, so a change on the desktop reaches the next animation.
    skin::setReducedMotionProvider([appearance = platform::sharedService<platform::DesktopAppearance>()] {
        // The lambda holds the appearance service and not this object, so it does not depend on
        // the lifetime of SettingsActions.
        return appearance->prefersReducedMotion();
    });
    const bool dark = isDarkTheme();
    if (IslandPort* island = m_peers.island()) {
        island->setDark(dark);
    }
    // The editor, comparison, help and about windows apply it once they exist; menus take it
    // when they are built.
}

void SettingsActions::toggleDarkTheme()
{
    const bool dark = !isDarkTheme();
    // Written before applyAppearance runs, which reads the theme back from the preferences and
    // would otherwise hand the island the old one.
    platform::writeSetting(foundation::standardDefaults(), shelf::ShelfSettings::darkCord, dark);
    if (ShelfPort* shelf = m_peers.shelf()) {
        shelf->applyDarkTheme(dark);
    }
    applyAppearance();
    // After the switch has finished handling its click in the old menu.
    QTimer::singleShot(0, &m_menu, &StatusMenu::rebuildOpenMenu);
}

void SettingsActions::toggleSound()
{
    // Read before the write, since the old value is needed twice: for its opposite, and to decide
    // whether sounds still playing must be stopped.
    const bool wasOn = foundation::AppFeedback::shared().soundEnabled();
    platform::writeSetting(foundation::standardDefaults(), foundation::FeedbackSettings::soundEnabled, !wasOn);
    if (wasOn) {
        foundation::AppFeedback::shared().stopAllSounds();
    }
}

void SettingsActions::toggleHaptics()
{
    platform::writeSetting(foundation::standardDefaults(), foundation::FeedbackSettings::hapticsEnabled,
                           !foundation::AppFeedback::shared().hapticsEnabled());
}

// Only enabled shows the switch as on. Waiting for approval, a missing program and an unknown
// status all show it as off, with a text that gives the reason, so the row does not promise a
// start that may not happen.
skin::PirkMenuRow::ToggleState SettingsActions::loginItemRowState() const
{
    using Status = platform::LoginItem::Status;
    switch (platform::service<platform::LoginItem>().status()) {
    case Status::notRegistered:
        return {false, foundation::localized("开机自动启动"),
                foundation::localized("已关闭：登录后不会自动启动 Vorquell。开启后由桌面的自动启动管理。")};
    case Status::enabled:
        return {true, foundation::localized("开机自动启动"),
                foundation::localized("已开启：登录后自动启动 Vorquell。关闭开关即可停用。")};
    case Status::requiresApproval:
        return {false, foundation::localized("开机自动启动 · 待允许"),
                foundation::localized(
                    "系统尚未允许，当前未开启。点击开关打开系统登录项设置，允许 Vorquell 后再打开菜单查看状态。")};
    case Status::notFound:
        return {false, foundation::localized("开机自动启动 · 未就绪"),
                foundation::localized("自动启动项指向的程序已不存在。开启可重新注册；当前未确认启用。")};
    case Status::unknown:
        // The switch has no default label, so a compiler can warn when a status is added. An
        // unknown status takes the return below.
        break;
    }
    return {false, foundation::localized("开机自动启动"),
            foundation::localized("暂时无法确认自动启动状态，请在桌面设置中检查。")};
}

// Acts on the status read at this moment and not on the position of the switch, so a status
// changed outside the program is respected.
void SettingsActions::loginItemSwitchChanged()
{
    using Status = platform::LoginItem::Status;
    auto& loginItem = platform::service<platform::LoginItem>();
    QString error;
    bool ok = true;
    switch (loginItem.status()) {
    // Registering again would not bring the approval, so the system settings are opened. ok stays
    // true and no error is shown.
    case Status::requiresApproval:
        loginItem.openSettings();
        break;
    case Status::enabled:
        ok = loginItem.unregisterItem(&error);
        break;
    // Covers notRegistered, notFound and unknown: each of them is answered with a registration.
    default:
        ok = loginItem.registerItem(&error);
        // A registration can succeed and still wait for approval, so the status is read a second
        // time.
        if (ok && loginItem.status() == Status::requiresApproval) {
            loginItem.openSettings();
        }
        break;
    }
    if (!ok) {
        qCWarning(lcApp) << "login item not changed:" << error;
        m_menu.cancelPendingPresentation();
        showShellError(foundation::localized("未能更改开机自动启动，设置未生效。请检查自动启动文件夹的权限。"));
    }
}

skin::PirkMenuRow::ToggleState SettingsActions::airDropIntakeRowState() const
{
    return {platform::readSetting(foundation::standardDefaults(), ShellSettings::airDropIntake),
            foundation::localized("自动接管隔空投送"),
            foundation::localized("开启后自动识别隔空投送图片并挂上展示架；普通浏览器下载与非图片文件不受影响。")};
}

void SettingsActions::toggleAirDropIntake()
{
    auto& preferences = foundation::standardDefaults();
    // Comes first, because the status text below is computed from the preferences and must show
    // the new state.
    m_airDrop.toggle();
    skin::PirkPopup* popup = m_menu.popup();
    if (!popup) {
        return;
    }
    // The row whose submenu is open; without one there is no text to update.
    skin::MenuRowButton* source = popup->submenuSource();
    if (!source) {
        return;
    }
    source->setShortcutText(airDropMenuStatusText(preferences));
    // The scheme rows follow the switch: the submenu is built again in place.
    if (popup->submenuPopup()) {
        // The popup or the row may be deleted before the timer fires, so both are held by guarded
        // pointers and tested again. The delay lets the click finish before closeSubmenu takes
        // away the submenu it came from.
        QPointer<skin::PirkPopup> root(popup);
        QPointer<skin::MenuRowButton> button(source);
        QTimer::singleShot(0, this, [root, button] {
            if (root && button && !root->isDismissed()) {
                root->closeSubmenu();
                root->openSubmenu(button, false);
            }
        });
    }
}

void SettingsActions::chooseAirDropScheme(bool keepInFinder)
{
    auto& preferences = foundation::standardDefaults();
    // While the intake is off the choice is ignored: nothing is stored, played or shown.
    if (!platform::readSetting(preferences, ShellSettings::airDropIntake)) {
        return;
    }
    platform::writeSetting(preferences, ShellSettings::airDropScheme,
                           keepInFinder ? QStringLiteral("keepInFinder") : QStringLiteral("shelfOnly"));
    // The monitor reads the choice when it hands over each batch.
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    if (ShelfPort* shelf = m_peers.shelf()) {
        shelf->reveal(2.2);
        shelf->showStatus(keepInFinder ? foundation::localized("隔空投送：挂入展示架并存入访达")
                                       : foundation::localized("隔空投送：仅暂存到展示架"),
                          2.6);
    }
}

void SettingsActions::setRecordingQuality(recording::RecordingQuality quality)
{
    saveRecordingQualitySetting(foundation::standardDefaults(), quality);
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
    m_peers.toast(foundation::localized(QStringLiteral("录屏画质：{0}"),
                                        {foundation::localized(recordingQualityLongLabelKey(quality))}),
                  recordingQualitySymbol(quality));
}

// The setting is written before reschedule(), which runs for on and off alike. Only switching on
// also asks for a check that is due now, so it need not wait for the schedule. Without an update
// controller the setting is still stored and the sound played.
void SettingsActions::setAutomaticUpdateChecks(bool on)
{
    platform::writeSetting(foundation::standardDefaults(), support::SupportSettings::automaticUpdateChecks, on);
    if (support::UpdateController* updates = m_updateWiring.updates()) {
        updates->reschedule();
        if (on) {
            updates->checkIfDue(platform::service<platform::Clock>().wallTime());
        }
    }
    foundation::AppFeedback::shared().play(on ? foundation::FeedbackEvent::toggleOn
                                              : foundation::FeedbackEvent::toggleOff);
}

} // namespace vq::app
