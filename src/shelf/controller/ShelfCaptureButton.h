#pragma once

#include "platform/Preferences.h"
#include "shelf/views/CaptureModes.h"

namespace vq::shelf {

class FilmShelfController;
class FilmShelfView;

// The shelf's capture button: a capture in the stored mode, the picker that changes the mode,
// and the mode kept in the preferences (without region recording, the stills only).
class ShelfCaptureButton {
public:
    ShelfCaptureButton(FilmShelfController& shelf, FilmShelfView& view, platform::Preferences& preferences);

    // The stored mode, as far as it counts here (else region).
    ShelfCaptureMode mode() const;
    // The mode the preferences hold, as this or an earlier build stored it.
    static ShelfCaptureMode storedMode(const platform::Preferences& preferences, bool supportsRegionRecording);
    // Collapses the shelf and asks the shell for a capture in the mode.
    void captureWithCurrentMode();
    void openPicker();
    void cycleMode();
    void selectMode(ShelfCaptureMode mode);
    void setSupportsRegionRecording(bool supported) { m_supportsRegionRecording = supported; }

private:
    void storeMode(ShelfCaptureMode mode);

    FilmShelfController& m_shelf;
    FilmShelfView& m_view;
    platform::Preferences& m_preferences;
    bool m_supportsRegionRecording = true;
};

} // namespace vq::shelf
