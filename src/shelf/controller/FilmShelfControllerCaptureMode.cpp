// The capture button: a capture in its mode, and the picker that changes the mode.
#include "shelf/controller/FilmShelfController.h"

#include "platform/Preferences.h"
#include "shelf/controller/ShelfSettings.h"
#include "shelf/views/CaptureModes.h"
#include "shelf/views/FilmShelfView.h"
#include "foundation/AppFeedback.h"

namespace vq::shelf {

// The enum's number is what gets saved, so renumbering ShelfCaptureMode changes what a stored
// setting means.
void FilmShelfController::storeCaptureMode(ShelfCaptureMode mode)
{
    platform::writeSetting(m_preferences, ShelfSettings::captureMode, qlonglong(mode));
}

void FilmShelfController::captureWithCurrentMode()
{
    closeManagementMenu();
    revealState = ShelfRevealState::collapsed(true);
    applyPresentation(false);
    const ShelfCaptureMode mode = captureMode();
    storeCaptureMode(mode);  // a stored mode that does not count here is rewritten as region
    // Region is the default; the two tests below replace it, so a mode that is neither longShot
    // nor record asks for a region shot.
    const std::function<void()>* request = &onRegionShotRequested;
    if (mode == ShelfCaptureMode::longShot) {
        request = &onLongShotRequested;
    } else if (mode == ShelfCaptureMode::record) {
        request = &onRecordRegionRequested;
    }
    if (*request) {
        // Runs a copy, because the callback may replace or clear the member it came from, which
        // would destroy the function while it is executing.
        const auto run = *request;
        run();
    }
}

void FilmShelfController::openCaptureModePicker()
{
    closeManagementMenu();
    reveal(4.5);
    m_view->supportsRegionRecording = supportsRegionRecording;
    m_view->setCapturePickerOpen(true);
    lightHapticTick();
}

void FilmShelfController::cycleCaptureMode()
{
    selectCaptureMode(nextCaptureMode(supportsRegionRecording, captureMode()));
}

void FilmShelfController::selectCaptureMode(ShelfCaptureMode mode)
{
    // The stored, shown and announced values all come from this one result, so the three agree
    // even when the requested mode does not count here.
    const ShelfCaptureMode chosen = effectiveCaptureMode(supportsRegionRecording, mode);
    storeCaptureMode(chosen);
    m_view->setCapturePickerOpen(false);
    m_view->supportsRegionRecording = supportsRegionRecording;
    m_view->applyCaptureMode(chosen, true);
    lightHapticTick();
    reveal(2.8);
    showStatus(captureModeToast(supportsRegionRecording, chosen), 2.6);
}

} // namespace vq::shelf
