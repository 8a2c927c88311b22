#include "recording/capture/CaptureTimingLog.h"

// Debug lines only on request: at 60 frames a second they would flood the recording log.
namespace vq::recording {

Q_LOGGING_CATEGORY(lcCaptureTiming, "vorquell.recording.timing", QtInfoMsg)

} // namespace vq::recording
