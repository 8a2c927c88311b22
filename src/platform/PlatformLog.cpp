/*
 * Defines the logging category that the header declares, exactly once.
 */
#include "platform/PlatformLog.h"

namespace vq::platform {

Q_LOGGING_CATEGORY(lcPlatform, "vorquell.platform")

} // namespace vq::platform
