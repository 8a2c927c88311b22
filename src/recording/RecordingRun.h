#pragma once

#include "recording/RecordingPhase.h"

#include <optional>
#include <span>

namespace vq::recording {

// What the user, the shell or a display change asks of a recording.
enum class RecordingRequest : quint8 { begin, stop, pause, resume };

// What the recorder does for a request in a phase.
enum class RecordingEffect : quint8 {
    ignore, // the request means nothing in this phase
    hold, // kept until the step under way completes (a segment starting or closing)
    prepare, // the checks, the session folder and the first segment
    stopCapture, // the running segment closes, then the recording is saved
    pauseCapture, // the running segment closes, and the session waits paused
    saveAtOnce, // no segment runs: the recorded segments are saved at once
    startNext, // the next segment starts
};

struct RecordingTransition {
    RecordingPhase from;
    RecordingRequest request;
    RecordingEffect effect;
    RecordingPhase to;
};

// The phase of one recording session and the one request it holds while a segment starts or
// closes. Requests go through one table; the capture's notifications move the phase with enter().
class RecordingRun {
public:
    // Every pair that does something; a pair missing from it is ignored.
    static std::span<const RecordingTransition> transitions();
    // The pair's row, or an ignoring one that keeps the phase.
    static RecordingTransition transition(RecordingPhase from, RecordingRequest request);

    RecordingPhase phase() const { return m_phase; }
    // False when the phase was already that one.
    bool enter(RecordingPhase phase);

    // The row for the request in the current phase. A held request is stored (a stop is never
    // replaced by a pause); any request acted on drops what was held. The phase is left to the
    // caller, which enters the row's phase as its effect goes.
    RecordingTransition request(RecordingRequest request);
    std::optional<RecordingRequest> pending() const { return m_pending; }
    // The held request, now that the step it waited for has completed.
    std::optional<RecordingRequest> takePending();

private:
    RecordingPhase m_phase = RecordingPhase::ready;
    std::optional<RecordingRequest> m_pending;
};

} // namespace vq::recording
