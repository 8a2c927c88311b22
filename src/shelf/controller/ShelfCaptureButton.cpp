/*
 * Runs a capture in the stored mode and lets the user change that mode. No mode is cached: mode()
 * reads the preferences at each call, and storeMode() does the writing. Whatever is read or picked
 * first passes through effectiveCaptureMode() with m_supportsRegionRecording, so a changed flag
 * counts from the next call on. The controller gets the request as a signal, the view only the
 * picker and the mode to show.
 */
#include "shelf/controller/ShelfCaptureButton.h"

#include "foundation/AppFeedback.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ManageMenu.h"
#include "shelf/controller/ShelfPresentation.h"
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
    return storedMode(m_preferences, m_supportsRegionRecording);
}

ShelfCaptureMode ShelfCaptureButton::storedMode(const platform::Preferences& preferences, bool supportsRegionRecording)
{
    return effectiveCaptureMode(supportsRegionRecording,
                                captureModeFromStored(preferences.value(ShelfSettings::captureMode.key)));
}

void ShelfCaptureButton::storeMode(ShelfCaptureMode mode)
{
    platform::writeSetting(m_preferences, ShelfSettings::captureMode, captureModeName(mode));
}

void ShelfCaptureButton::captureWithCurrentMode()
{
    m_shelf.manageMenu().close();
    m_shelf.setRevealState(ShelfRevealState::collapsed(true));
    // Comes after the new reveal state, which it is to put on screen, and before the request goes
    // out, so that the shelf is told to collapse before a capture is asked for.
    m_shelf.presentation().applyPresentation(false);
    const ShelfCaptureMode chosen = mode();
    storeMode(chosen); // a stored mode that does not count here is rewritten as region
    if (chosen == ShelfCaptureMode::longShot) {
        Q_EMIT m_shelf.longShotRequested();
    } else if (chosen == ShelfCaptureMode::recordRegion) {
        Q_EMIT m_shelf.regionRecordingRequested();
    } else {
        Q_EMIT m_shelf.regionShotRequested();
    }
}

void ShelfCaptureButton::openPicker()
{
    m_shelf.manageMenu().close();
    m_shelf.reveal(4.5);
    // The flag's setter changes only the member, so the view is told here, before the picker
    // opens.
    m_view.setSupportsRegionRecording(m_supportsRegionRecording);
    m_view.setCapturePickerOpen(true);
    foundation::lightHapticTick();
}

void ShelfCaptureButton::cycleMode()
{
    selectMode(nextCaptureMode(m_supportsRegionRecording, mode()));
}

void ShelfCaptureButton::selectMode(ShelfCaptureMode mode)
{
    // From here on only the reduced mode is used, so the stored mode, the button and the toast
    // agree even when the caller passes one that does not count here.
    const ShelfCaptureMode chosen = effectiveCaptureMode(m_supportsRegionRecording, mode);
    storeMode(chosen);
    m_view.setCapturePickerOpen(false);
    m_view.setSupportsRegionRecording(m_supportsRegionRecording);
    m_view.applyCaptureMode(chosen, true);
    foundation::lightHapticTick();
    m_shelf.reveal(2.8);
    m_shelf.showStatus(captureModeToast(m_supportsRegionRecording, chosen), 2.6);
}

} // namespace vq::shelf
