/*
 * Asks the user to confirm, then removes the stored settings and brings the running objects back
 * in line with the defaults. The confirmed path passes the standard preferences and asks for an
 * announcement. Keys are removed first, so whatever the later calls read from the store is already
 * cleared.
 */
#include "app/AirDropWiring.h"
#include "app/SettingsReset.h"

#include "app/ResetAllSettings.h"
#include "app/ScrollingControls.h"
#include "app/SettingsActions.h"
#include "app/ShellAlerts.h"
#include "app/ShellPeers.h"
#include "app/ShellSettings.h"
#include "app/StatusMenu.h"
#include "app/UpdateWiring.h"
#include "app/shortcuts/ShortcutManager.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/StandardDefaults.h"
#include "support/SupportSettings.h"
#include "support/UpdateController.h"

namespace vq::app {

void SettingsReset::confirmResetAllSettings()
{
    m_menu.cancelPendingPresentation();
    const bool confirmed = shellAlertRunners().confirm(
        foundation::localized("确定全部恢复预设？"),
        foundation::localized(
            "将把快捷键、保存位置、展示架外观与胶囊悬停提示、微风轻摆、音效触感、录屏画质与存储、录屏声音、定时截图记忆"
            "、打码样式及水印偏好全部恢复为初始状态。\n\n已保存的截图录屏和展示架暂存图片不会被删除。"),
        foundation::localized("取消"), foundation::localized("全部恢复预设"));
    if (confirmed) {
        resetAllSettings(foundation::standardDefaults(), true);
    }
}

void SettingsReset::resetAllSettings(platform::Preferences& preferences, bool announce)
{
    removeAllResettableSettings(preferences);
    // Compared by address, not by content: given any other store, the function removes its keys
    // and leaves hot keys, menu, shelf and theme alone.
    if (&preferences == &foundation::standardDefaults()) {
        m_scrolling.forgetSpeed();
        m_shortcuts.resetToDefaults();
        m_airDrop.followSwitch();
        // Stored as an explicit true after the removal, and before reschedule(), so the new value
        // is in place when the controller plans its next check.
        platform::writeSetting(preferences, support::SupportSettings::automaticUpdateChecks, true);
        if (support::UpdateController* updates = m_updateWiring.updates()) {
            updates->reschedule();
        }
        m_menu.refreshStatusToolTip();
        if (ShelfPort* shelf = m_peers.shelf()) {
            shelf->restoreDefaults(announce);
        }
        m_settings.applyAppearance();
    }
    if (announce) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::undo);
    }
}

} // namespace vq::app
