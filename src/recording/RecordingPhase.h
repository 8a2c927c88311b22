#pragma once

#include <QtGlobal>

namespace vq::recording {

// Where a recording session stands; the shell's port reports it too.
enum class RecordingPhase : quint8 {
    ready = 0,
    starting = 1,
    recording = 2,
    pausing = 3,
    paused = 4,
    resuming = 5,
    saving = 6,
    finished = 7,
};

} // namespace vq::recording
