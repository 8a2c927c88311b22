#include "app/CaptureEntry.h"

#include "app/CaptureWiring.h"
#include "app/IdleMemoryRelease.h"
#include "app/PirkApp.h"
#include "app/RecordingControls.h"
#include "app/ShellPeers.h"
#include "app/StatusMenu.h"
#include "capture/CaptureController.h"
#include "capture/colorpick/ScreenColorPicker.h"
#include "capture/timed/TimedCapture.h"

namespace vq {

CaptureEntry::CaptureEntry(PirkApp& app) : m_app(app) {}

CaptureEntry::~CaptureEntry() = default;

void CaptureEntry::create(CaptureShelf* shelf)
{
    m_wiring = std::make_unique<CaptureWiring>(m_app, shelf);
}

TimedCapture* CaptureEntry::timedCapture() const
{
    return m_wiring ? &m_wiring->timed() : nullptr;
}

void CaptureEntry::startCapture(const CaptureRequest& request)
{
    m_app.idleMemory().restart();
    // A capture closes the menu itself once it watches the screen for its leaving; closed here
    // first, the menu would be gone before the capture could see it go.
    if (m_wiring) {
        m_wiring->controller().startCapture(request);
    }
    m_app.menu().close();
}

void CaptureEntry::beginTimedCapture()
{
    m_app.menu().close();
    m_app.idleMemory().restart();
    if (TimedCapture* timed = timedCapture()) {
        timed->beginTimedCapture();
    }
}

void CaptureEntry::beginColorPicking()
{
    m_app.menu().close();
    m_app.idleMemory().restart();
    if (m_wiring) {
        m_wiring->colorPicker().begin();
    }
}

void CaptureEntry::toggleRegionRecording()
{
    m_app.recording().toggleRegionRecording();
}

void CaptureEntry::toggleFullScreenRecording()
{
    m_app.recording().toggleFullScreenRecording();
}

void CaptureEntry::releaseKeptMemory()
{
    if (m_wiring) {
        m_wiring->releaseKeptMemory();
    }
}

bool CaptureEntry::isBusy() const
{
    return m_wiring && m_wiring->controller().busy();
}

bool CaptureEntry::timedCaptureRunning() const
{
    const TimedCapture* timed = timedCapture();
    return timed && (timed->isStaging() || timed->countdownActive());
}

void CaptureEntry::stop()
{
    if (m_wiring) {
        m_wiring->controller().stop();
    }
}

} // namespace vq
