/*
 * Hands capture requests to the flows in CaptureWiring, after restarting the idle memory release
 * and around closing the status menu. The wiring exists only once create() has run; before that a
 * start still closes the menu but captures nothing, and the queries answer null or false. The
 * recording toggles go straight to RecordingControls and do not need the wiring.
 */
#include "app/CaptureEntry.h"

#include "app/CaptureWiring.h"
#include "app/IdleMemoryRelease.h"
#include "app/ColorSampling.h"
#include "app/EditorWiring.h"
#include "app/ScrollingControls.h"
#include "app/RecordingControls.h"
#include "app/ShellPeers.h"
#include "app/StatusMenu.h"
#include "capture/CaptureController.h"
#include "capture/colorpick/ScreenColorPicker.h"
#include "capture/timed/TimedCapture.h"

namespace vq::app {

CaptureEntry::CaptureEntry(ColorSampling& colors, EditorWiring& editors, IdleMemoryRelease& idleMemory,
                           StatusMenu& menu, ShellPeers& peers, RecordingControls& recording,
                           ScrollingControls& scrolling)
    : m_colors(colors), m_editors(editors), m_idleMemory(idleMemory), m_menu(menu), m_peers(peers),
      m_recording(recording), m_scrolling(scrolling)
{
}

CaptureEntry::~CaptureEntry() = default;

void CaptureEntry::create(capture::CaptureShelf* shelf)
{
    // The wiring keeps references to these collaborators, so they must outlive this object.
    m_wiring = std::make_unique<CaptureWiring>(m_peers, m_menu, m_editors, m_recording, m_scrolling, m_colors, shelf);
}

capture::TimedCapture* CaptureEntry::timedCapture() const
{
    return m_wiring ? &m_wiring->timed() : nullptr;
}

void CaptureEntry::startCapture(const foundation::CaptureRequest& request)
{
    m_idleMemory.restart();
    // A capture closes the menu itself once it watches the screen for its leaving; closed here
    // first, the menu would be gone before the capture could see it go.
    if (m_wiring) {
        m_wiring->controller().startCapture(request);
    }
    // Runs whether or not the wiring exists, so a request before launch still closes the menu.
    m_menu.close();
}

void CaptureEntry::beginTimedCapture()
{
    // Here the menu goes first, unlike in startCapture(), where the capture has to see it leave.
    m_menu.close();
    m_idleMemory.restart();
    if (capture::TimedCapture* timed = timedCapture()) {
        timed->beginTimedCapture();
    }
}

void CaptureEntry::beginColorPicking()
{
    m_menu.close();
    m_idleMemory.restart();
    if (m_wiring) {
        m_wiring->colorPicker().begin();
    }
}

void CaptureEntry::toggleRegionRecording()
{
    m_recording.toggleRegionRecording();
}

void CaptureEntry::toggleFullScreenRecording()
{
    m_recording.toggleFullScreenRecording();
}

void CaptureEntry::releaseKeptMemory()
{
    if (m_wiring) {
        m_wiring->releaseKeptMemory();
    }
}

bool CaptureEntry::isBusy() const
{
    // False before create(): without the wiring no capture operation can be running.
    return m_wiring && m_wiring->controller().busy();
}

bool CaptureEntry::timedCaptureRunning() const
{
    const capture::TimedCapture* timed = timedCapture();
    // Staging and countdown are separate phases of one timed capture, and either of them counts as
    // running.
    return timed && (timed->isStaging() || timed->countdownActive());
}

void CaptureEntry::stop()
{
    if (m_wiring) {
        m_wiring->controller().stop();
    }
}

} // namespace vq::app
