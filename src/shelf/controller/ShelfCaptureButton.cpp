#include "shelf/controller/ShelfCaptureButton.h"

#include "foundation/AppFeedback.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ShelfSettings.h"
#include "shelf/views/FilmShelfView.h"

namespace vq::shelf {

ShelfCaptureButton::ShelfCaptureButton(FilmShelfController& shelf, FilmShelfView& view,
                                       platform::Preferences& preferences)
    : m_shelf(shelf), m_view(view), m_preferences(preferences)
{
}

ShelfCaptureMode ShelfCaptureButton::mode() const
{
    const qlonglong raw = m_preferences.integerValue(ShelfSettings::captureMode.key, 0);
    if (raw == 1) {
        return ShelfCaptureMode::longShot;
    }
    if (raw == 2 && m_supportsRegionRecording) {
        return ShelfCaptureMode::record;
    }
    return ShelfCaptureMode::region;
}

void ShelfCaptureButton::storeMode(ShelfCaptureMode mode)
{
    platform::writeSetting(m_preferences, ShelfSettings::captureMode, qlonglong(mode));
}

void ShelfCaptureButton::captureWithCurrentMode()
{
    m_shelf.closeManagementMenu();
    m_shelf.setRevealState(ShelfRevealState::collapsed(true));
    m_shelf.applyPresentation(false);
    const ShelfCaptureMode chosen = mode();
    storeMode(chosen);  // a stored mode that does not count here is rewritten as region
    const std::function<void()>* request = &m_shelf.onRegionShotRequested;
    if (chosen == ShelfCaptureMode::longShot) {
        request = &m_shelf.onLongShotRequested;
    } else if (chosen == ShelfCaptureMode::record) {
        request = &m_shelf.onRecordRegionRequested;
    }
    if (*request) {
        const auto run = *request;
        run();
    }
}

void ShelfCaptureButton::openPicker()
{
    m_shelf.closeManagementMenu();
    m_shelf.reveal(4.5);
    m_view.supportsRegionRecording = m_supportsRegionRecording;
    m_view.setCapturePickerOpen(true);
    lightHapticTick();
}

void ShelfCaptureButton::cycleMode()
{
    selectMode(nextCaptureMode(m_supportsRegionRecording, mode()));
}

void ShelfCaptureButton::selectMode(ShelfCaptureMode mode)
{
    const ShelfCaptureMode chosen = effectiveCaptureMode(m_supportsRegionRecording, mode);
    storeMode(chosen);
    m_view.setCapturePickerOpen(false);
    m_view.supportsRegionRecording = m_supportsRegionRecording;
    m_view.applyCaptureMode(chosen, true);
    lightHapticTick();
    m_shelf.reveal(2.8);
    m_shelf.showStatus(captureModeToast(m_supportsRegionRecording, chosen), 2.6);
}

} // namespace vq::shelf
