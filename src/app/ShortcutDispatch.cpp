/*
 * Connects global shortcuts to the shell. The dispatcher is built on the manager and on this
 * object as its HotKeyActions, and each action is passed straight to the capture entry or the
 * shelf switches. Nothing is started until install() is called.
 */
#include "app/ShortcutDispatch.h"

#include "app/CaptureEntry.h"
#include "app/ShelfSwitches.h"
#include "app/StatusMenu.h"
#include "app/shortcuts/HotKeyDispatcher.h"
#include "app/shortcuts/ShortcutManager.h"
#include "foundation/StandardDefaults.h"
#include "platform/HotKeys.h"
#include "platform/Services.h"

namespace vq::app {

// The manager must be declared before the dispatcher in the class: members are built in that
// order, and the dispatcher takes a reference to the manager. Destruction runs in reverse, so the
// dispatcher goes first.
ShortcutDispatch::ShortcutDispatch(CaptureEntry& captures, StatusMenu& menu, ShelfSwitches& shelfSwitches)
    : m_captures(captures), m_menu(menu), m_shelfSwitches(shelfSwitches),
      m_manager(
          std::make_unique<ShortcutManager>(foundation::standardDefaults(), platform::service<platform::HotKeys>())),
      m_dispatcher(std::make_unique<HotKeyDispatcher>(*m_manager, *this))
{
}

ShortcutDispatch::~ShortcutDispatch() = default;

void ShortcutDispatch::install()
{
    StatusMenu* menu = &m_menu;
    // Connected before start(), so state changes emitted while starting already reach the tooltip;
    // the explicit refresh below covers a start that emits none.
    QObject::connect(m_manager.get(), &ShortcutManager::stateChanged, menu, &StatusMenu::refreshStatusToolTip);
    m_manager->start();
    menu->refreshStatusToolTip();
}

void ShortcutDispatch::startCapture(const foundation::CaptureRequest& request)
{
    m_captures.startCapture(request);
}

void ShortcutDispatch::beginColorPicking()
{
    m_captures.beginColorPicking();
}

void ShortcutDispatch::toggleRegionRecording()
{
    m_captures.toggleRegionRecording();
}

void ShortcutDispatch::toggleShelfPause(bool announce)
{
    m_shelfSwitches.toggleShelfPause(announce);
}

void ShortcutDispatch::beginTimedCapture()
{
    m_captures.beginTimedCapture();
}

void ShortcutDispatch::toggleFullScreenRecording()
{
    m_captures.toggleFullScreenRecording();
}

} // namespace vq::app
