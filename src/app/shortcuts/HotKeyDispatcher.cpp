/*
 * Turns a pressed hot key's id into a call on HotKeyActions. Actions whose table row carries a
 * capture request share one path; the rest are chosen by the switch.
 */
#include "app/shortcuts/HotKeyDispatcher.h"

#include "app/shortcuts/HotKeyActions.h"
#include "app/shortcuts/ShortcutActions.h"
#include "app/shortcuts/ShortcutManager.h"
#include "platform/HotKeys.h"

namespace vq::app {

HotKeyDispatcher::HotKeyDispatcher(ShortcutManager& manager, HotKeyActions& actions, QObject* parent)
    : QObject(parent), m_manager(manager), m_actions(actions)
{
    // Queued, so the action starts from the event loop after the backend's emit has returned, not
    // inside it.
    connect(&manager.backend(), &platform::HotKeys::pressed, this, &HotKeyDispatcher::dispatch, Qt::QueuedConnection);
}

void HotKeyDispatcher::dispatch(quint32 id)
{
    // Tested on delivery, so a press queued before ignoring began is dropped too.
    if (m_manager.ignoresHotKeys()) {
        return;
    }
    const auto action = actionForHotKeyId(id);
    if (!action) {
        return; // not one of ours
    }
    if (const std::optional<foundation::CaptureRequest>& request = shortcutActionRow(*action).request) {
        m_actions.startCapture(*request);
        return;
    }
    // There is no default case, so compilers can warn when a new action is not handled here.
    switch (*action) {
    case ShortcutAction::screenColorPicking:
        m_actions.beginColorPicking();
        break;
    case ShortcutAction::regionRecording:
        m_actions.toggleRegionRecording();
        break;
    case ShortcutAction::silenceShelf:
        m_actions.toggleShelfPause(true);
        break;
    case ShortcutAction::timedCapture:
        m_actions.beginTimedCapture();
        break;
    case ShortcutAction::fullScreenRecording:
        m_actions.toggleFullScreenRecording();
        break;
    case ShortcutAction::areaCapture:
    case ShortcutAction::scrollingCapture:
    case ShortcutAction::fullScreenCapture:
    case ShortcutAction::screenRuler:
        break; // captures, above
    }
}

} // namespace vq::app
