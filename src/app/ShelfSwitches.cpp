/*
 * Flips the shelf between running and silenced, and its breeze between on and off, then reports
 * the result on the shelf's status line, in a toast, or both. Whether the shelf counts as running
 * is read afresh from the stored pause setting and the shelf's enabled state, so no copy is kept
 * here. Without a shelf the public switches do nothing.
 */
#include "app/ShelfSwitches.h"

#include "app/ShellPeers.h"
#include "app/ShellSettings.h"
#include "app/StatusMenu.h"
#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutManager.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/StandardDefaults.h"
#include "shelf/controller/ShelfSettings.h"

namespace vq::app {

void ShelfSwitches::toggleBreeze()
{
    ShelfPort* shelf = m_peers.shelf();
    if (!shelf) {
        return;
    }
    const bool on = !shelf->isBreezeEnabled();
    shelf->setBreezeEnabled(on);
    // An empty shelf has no films to show the message beside, so the toast carries it instead.
    const bool empty = shelf->recordCount() == 0;
    if (on) {
        const QString text = foundation::localized("已开启微风轻摆");
        if (empty) {
            m_peers.toast(text, QStringLiteral("wind"));
        } else {
            // Revealed for 4.5 seconds and labelled for 2.6, so the text's time runs out before
            // the reveal's.
            shelf->reveal(4.5);
            shelf->showStatus(text, 2.6);
        }
    } else {
        const QString text = foundation::localized("已关闭微风轻摆");
        // Switching off does not bring a hidden shelf out; the status line is used only if the
        // shelf is already in view.
        if (!empty && shelf->isRevealed()) {
            shelf->showStatus(text, 2.6);
        } else {
            m_peers.toast(text, QStringLiteral("wind"));
        }
    }
}

// The shelf must exist: both callers check it first. The island's drop hint is withdrawn too, so
// it does not stay up for a silenced shelf.
void ShelfSwitches::silence()
{
    m_peers.shelf()->setPaused(true);
    if (IslandPort* island = m_peers.island()) {
        island->setBeckon(false);
    }
}

void ShelfSwitches::toggleShelfPause(bool announce)
{
    ShelfPort* shelf = m_peers.shelf();
    if (!shelf) {
        return;
    }
    if (announce && m_menu.isOpen()) {
        m_menu.close();
    }
    // Only not paused and enabled counts as running. A shelf that is not paused but disabled takes
    // the resume path, which also enables it.
    if (!platform::readSetting(foundation::standardDefaults(), shelf::ShelfSettings::paused)
        && shelf->isShelfEnabled()) {
        silence();
        if (announce) {
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toggleOff);
            const auto& binding = shortcutBinding(m_shortcuts.bindings(), ShortcutAction::silenceShelf);
            // Without a key bound to this action the toast points to the menu as the way back.
            const QString text = !binding
                ? foundation::localized("已静默展示架 · 可在菜单恢复")
                : foundation::localized(QStringLiteral("已静默展示架 · 按 {0} 恢复"), {binding->displayText()});
            m_peers.shelfPauseToast(true, text);
        }
        return;
    }
    resumeShelf();
    if (announce) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::toggleOn);
        shelf->showStatus(foundation::localized("展示架已恢复"), 2.6);
        m_peers.shelfPauseToast(false, foundation::localized("展示架已恢复"));
    }
}

void ShelfSwitches::resumeShelf()
{
    ShelfPort* shelf = m_peers.shelf();
    if (!shelf) {
        return;
    }
    platform::writeSetting(foundation::standardDefaults(), shelf::ShelfSettings::paused, false);
    shelf->schedulePointerTick(0.08);
    // Clearing the pause alone would leave a disabled shelf off, so it is enabled as well, with a
    // fresh pointer tick after that write.
    if (!shelf->isShelfEnabled()) {
        platform::writeSetting(foundation::standardDefaults(), shelf::ShelfSettings::enabled, true);
        shelf->schedulePointerTick(0.08);
    }
    shelf->reveal(2.0);
}

void ShelfSwitches::shelfSwitchChanged()
{
    ShelfPort* shelf = m_peers.shelf();
    if (!shelf) {
        return;
    }
    // Decides from the stored state, not from the switch's position, by the same test as
    // toggleShelfPause(), but without sound or toast.
    if (!platform::readSetting(foundation::standardDefaults(), shelf::ShelfSettings::paused)
        && shelf->isShelfEnabled()) {
        silence();
    } else {
        resumeShelf();
    }
}

} // namespace vq::app
