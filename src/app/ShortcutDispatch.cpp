#include "app/ShortcutDispatch.h"

#include "app/CaptureEntry.h"
#include "app/PirkApp.h"
#include "app/ShelfSwitches.h"
#include "app/StatusMenu.h"
#include "app/shortcuts/HotKeyDispatcher.h"
#include "app/shortcuts/ShortcutManager.h"
#include "foundation/StandardDefaults.h"
#include "platform/HotKeys.h"
#include "platform/Services.h"

namespace vq {

ShortcutDispatch::ShortcutDispatch(PirkApp& app)
    : m_app(app),
      m_manager(std::make_unique<ShortcutManager>(standardDefaults(), platform::service<platform::HotKeys>())),
      m_dispatcher(std::make_unique<HotKeyDispatcher>(*m_manager, *this))
{
}

ShortcutDispatch::~ShortcutDispatch() = default;

void ShortcutDispatch::install()
{
    StatusMenu* menu = &m_app.menu();
    QObject::connect(m_manager.get(), &ShortcutManager::stateChanged, menu, &StatusMenu::refreshStatusToolTip);
    m_manager->start();
    menu->refreshStatusToolTip();
}

void ShortcutDispatch::startCapture(const CaptureRequest& request)
{
    m_app.captures().startCapture(request);
}

void ShortcutDispatch::beginColorPicking()
{
    m_app.captures().beginColorPicking();
}

void ShortcutDispatch::toggleRegionRecording()
{
    m_app.captures().toggleRegionRecording();
}

void ShortcutDispatch::toggleShelfPause(bool announce)
{
    m_app.shelfSwitches().toggleShelfPause(announce);
}

void ShortcutDispatch::beginTimedCapture()
{
    m_app.captures().beginTimedCapture();
}

void ShortcutDispatch::toggleFullScreenRecording()
{
    m_app.captures().toggleFullScreenRecording();
}

} // namespace vq
