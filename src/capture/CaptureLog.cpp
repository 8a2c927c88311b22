#include "capture/CaptureLog.h"

Q_LOGGING_CATEGORY(lcCapture, "vorquell.capture")
