/*
 * Holds the shell's optional collaborators and routes short messages to whichever surface exists.
 * Each setter drops this object's hold on the previous port, so raw pointers taken earlier from
 * the getters must be fetched again. Both toast methods look up the screen under the pointer
 * first, and the pause toast falls back to the plain one.
 */
#include "app/ShellPeers.h"

#include "app/AppLog.h"
#include "foundation/ScreenLookup.h"
#include "platform/Screens.h"
#include "platform/Services.h"

namespace vq::app {

ShellPeers::ShellPeers() = default;

ShellPeers::~ShellPeers() = default;

void ShellPeers::setShelf(std::unique_ptr<ShelfPort> shelf)
{
    m_shelf = std::move(shelf);
}

void ShellPeers::setIsland(std::unique_ptr<IslandWiring> island)
{
    m_island = std::move(island);
}

void ShellPeers::setRecording(std::shared_ptr<RecordingPort> recording)
{
    m_recording = std::move(recording);
}

void ShellPeers::toast(const QString& text, const QString& symbol)
{
    const platform::ScreenRef screen =
        foundation::screenContaining(platform::service<platform::Screens>().mouseLocation());
    // With no screen under the pointer the message is dropped, even when the capture toast, which
    // takes no screen, would have shown it.
    if (!screen) {
        return;
    }
    if (m_island) {
        m_island->showToast(text, symbol, screen);
    } else {
        m_captureToast.show(text, std::nullopt, 2.0);
    }
}

void ShellPeers::shelfPauseToast(bool silenced, const QString& text)
{
    const platform::ScreenRef screen =
        foundation::screenContaining(platform::service<platform::Screens>().mouseLocation());
    if (screen && m_island) {
        m_island->showShelfPauseToast(silenced, text, screen);
    } else {
        toast(text, silenced ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    }
}

} // namespace vq::app
