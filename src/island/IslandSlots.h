#pragma once

#include "island/IslandSlot.h"
#include "island/IslandState.h"

#include <optional>
#include <utility>

namespace vq::island {

// Everything the island may show, one slot per kind, and which of them wins: the most urgent
// filled slot whose screen is still connected. Holds no window and no timer.
class IslandSlots {
public:
    template <typename T>
    using Slot = std::optional<IslandSlot<T>>;

    const Slot<RecordingSetupState>& recordingSetup() const { return m_recordingSetup; }
    const Slot<RecordingState>& recording() const { return m_recording; }
    const Slot<TimedSetupState>& timedSetup() const { return m_timedSetup; }
    const Slot<CountdownState>& countdown() const { return m_countdown; }
    const Slot<CapturedActionsState>& capturedActions() const { return m_capturedActions; }
    const Slot<EmptyShelfState>& emptyShelf() const { return m_emptyShelf; }
    const Slot<ScrollingState>& scrolling() const { return m_scrolling; }
    const Slot<ToastState>& toast() const { return m_toast; }
    const Slot<IslandInspectorData>& inspector() const { return m_inspector; }
    bool beckonOn() const { return m_beckonOn; }
    const platform::ScreenRef& beckonScreen() const { return m_beckonScreen; }
    bool shelfExpanded() const { return m_shelfExpanded; }

    void setRecordingSetup(Slot<RecordingSetupState> slot) { m_recordingSetup = std::move(slot); }
    void setRecording(Slot<RecordingState> slot) { m_recording = std::move(slot); }
    void setTimedSetup(Slot<TimedSetupState> slot) { m_timedSetup = std::move(slot); }
    void setCountdown(Slot<CountdownState> slot) { m_countdown = std::move(slot); }
    void setCapturedActions(Slot<CapturedActionsState> slot) { m_capturedActions = std::move(slot); }
    void setEmptyShelf(Slot<EmptyShelfState> slot) { m_emptyShelf = std::move(slot); }
    void setScrolling(Slot<ScrollingState> slot) { m_scrolling = std::move(slot); }
    void setToast(Slot<ToastState> slot) { m_toast = std::move(slot); }
    void setInspector(Slot<IslandInspectorData> slot) { m_inspector = std::move(slot); }
    void setBeckon(bool on, platform::ScreenRef screen);
    void setShelfExpanded(bool expanded) { m_shelfExpanded = expanded; }

    // The state to show and its screen; nothing when every slot is empty or off screen.
    std::optional<std::pair<IslandState, platform::ScreenRef>> resolve() const;

private:
    Slot<RecordingSetupState> m_recordingSetup;
    Slot<RecordingState> m_recording;
    Slot<TimedSetupState> m_timedSetup;
    Slot<CountdownState> m_countdown;
    Slot<CapturedActionsState> m_capturedActions;
    Slot<EmptyShelfState> m_emptyShelf;
    Slot<ScrollingState> m_scrolling;
    Slot<ToastState> m_toast;
    Slot<IslandInspectorData> m_inspector;
    bool m_beckonOn = false;
    platform::ScreenRef m_beckonScreen;
    // A colour picked while the shelf is expanded waits for the shelf to collapse.
    bool m_shelfExpanded = false;
};

} // namespace vq::island
