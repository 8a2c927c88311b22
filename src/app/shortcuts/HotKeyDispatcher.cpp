#include "app/shortcuts/HotKeyDispatcher.h"

#include "app/shortcuts/HotKeyActions.h"
#include "app/shortcuts/ShortcutManager.h"
#include "platform/HotKeys.h"

namespace vq {

HotKeyDispatcher::HotKeyDispatcher(ShortcutManager& manager, HotKeyActions& actions, QObject* parent)
    : QObject(parent), m_manager(manager), m_actions(actions)
{
    connect(&manager.backend(), &platform::HotKeys::pressed, this, &HotKeyDispatcher::dispatch, Qt::QueuedConnection);
}

void HotKeyDispatcher::dispatch(quint32 id)
{
    if (m_manager.ignoresHotKeys()) {
        return;
    }
    using Mode = HotKeyActions::CaptureMode;
    switch (id) {
    case 1: m_actions.startCapture(Mode::area); break;
    case 2: m_actions.startCapture(Mode::scrolling); break;
    case 3: m_actions.startCapture(Mode::fullScreen); break;
    case 4: m_actions.beginColorPicking(); break;
    case 5: m_actions.toggleRegionRecording(); break;
    case 6: m_actions.startCapture(Mode::ruler); break;
    case 7: m_actions.toggleShelfPause(true); break;
    case 8: m_actions.beginTimedCapture(); break;
    case 9: m_actions.toggleFullScreenRecording(); break;
    default: break;  // not one of ours
    }
}

} // namespace vq
