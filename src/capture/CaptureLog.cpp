/*
 * Defines the logging category that the header only declares.
 */
#include "capture/CaptureLog.h"

namespace vq::capture {

Q_LOGGING_CATEGORY(lcCapture, "vorquell.capture")

} // namespace vq::capture
