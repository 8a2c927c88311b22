/*
 * Holds one std::function for each kind of request, so the application can fill in the ones it
 * handles and leave the rest empty. Buttons that differ only in a choice share a callback that
 * takes the choice, as region and full screen do with fullScreen.
 */
#pragma once

#include "island/IslandButtons.h"
#include "island/IslandState.h"

#include <QRectF>
#include <QUuid>

#include <functional>

namespace vq::island {

// What the island's controls ask of the application. An unset callback makes its action a no-op.
struct IslandCallbacks {
    // Calling an empty std::function throws std::bad_function_call, so the caller has to test each
    // one before invoking it.
    std::function<void()> onToggleRecordingPause, onStopRecording, onCancelRecording;
    std::function<void(bool fullScreen)> onRecordingModeChanged;
    std::function<void()> onRecordingCycleQuality, onRecordingToggleSystemAudio, onRecordingToggleMicrophone,
        onRecordingToggleCursor, onStartRecording, onCancelRecordingSetup;
    std::function<void(bool fullScreen)> onTimedModeChanged;
    std::function<void(int seconds)> onTimedSecondsChanged;
    std::function<void()> onTimedStart, onTimedSetupCancel, onCountdownCaptureNow, onCancelCountdown;
    std::function<void()> onStopScrolling, onCancelScrolling, onScrollTogglePause;
    std::function<void(ScrollAutoSpeed)> onScrollSpeedChanged;
    // captureID ties the action to one capture, and buttonRect tells the receiver which spot was
    // pressed.
    std::function<void(const QUuid& captureID, IslandCapturedAction action, const QRectF& buttonRect)> onCapturedAction;
    std::function<void()> onEmptyShelfCapture, onEmptyShelfLongShot, onEmptyShelfPaste, onEmptyShelfUndo;
    std::function<void()> onCycleColorFormat;
    std::function<void(int index)> onInspectorSelectColor;
    std::function<void(IslandInspectorCopyTarget)> onInspectorCopy;
    std::function<void()> onInspectorPickColor, onInspectorRemeasure, onInspectorClearColor, onInspectorClearMeasurement;
};

} // namespace vq::island
