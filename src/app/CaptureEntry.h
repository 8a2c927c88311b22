#pragma once

#include "foundation/CaptureRequest.h"

#include <memory>

namespace vq::capture {
class CaptureShelf;
class TimedCapture;
} // namespace vq::capture

namespace vq::app {

class CaptureWiring;
class ColorSampling;
class EditorWiring;
class IdleMemoryRelease;
class RecordingControls;
class ScrollingControls;
class ShellPeers;
class StatusMenu;

// Where every capture starts, whether from the menu, a hot key, the shelf or the island: each
// entry closes the status menu first. Owns the capture flows once launched, and answers the
// busy rule the other flows ask.
class CaptureEntry final {
public:
    CaptureEntry(ColorSampling& colors, EditorWiring& editors, IdleMemoryRelease& idleMemory, StatusMenu& menu,
                 ShellPeers& peers, RecordingControls& recording, ScrollingControls& scrolling);
    ~CaptureEntry();

    // Builds the capture flows (launch); shelf: null when the program runs without a shelf.
    void create(capture::CaptureShelf* shelf);
    // The capture flows (null before launch).
    CaptureWiring* wiring() const { return m_wiring.get(); }
    // The timed capture; null before launch.
    capture::TimedCapture* timedCapture() const;

    // Any capture of the controller's kinds but the recording area (RecordingControls asks for
    // that itself); closes the status menu.
    void startCapture(const foundation::CaptureRequest& request);
    void beginTimedCapture();
    void beginColorPicking();
    void toggleRegionRecording();
    void toggleFullScreenRecording();

    // A capture operation runs (a selection, a timed capture's staging or countdown, ...).
    bool isBusy() const;
    // A timed capture stages or counts down.
    bool timedCaptureRunning() const;
    // Cancels the first running capture activity (the status menu's stop rows).
    void stop();
    // Gives back what the captures keep to be quick (idle; see IdleMemoryRelease).
    void releaseKeptMemory();

private:
    ColorSampling& m_colors;
    EditorWiring& m_editors;
    IdleMemoryRelease& m_idleMemory;
    StatusMenu& m_menu;
    ShellPeers& m_peers;
    RecordingControls& m_recording;
    ScrollingControls& m_scrolling;
    std::unique_ptr<CaptureWiring> m_wiring;
};

} // namespace vq::app
