/*
 * Defines the one logging category that the recording code uses.
 */
#include "recording/RecordingLog.h"

namespace vq::recording {

Q_LOGGING_CATEGORY(lcRecording, "vorquell.recording")

} // namespace vq::recording
