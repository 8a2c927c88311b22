/*
 * Defines the logging category that the header only declares.
 */
#include "skin/SkinLog.h"

namespace vq::skin {

Q_LOGGING_CATEGORY(lcSkin, "vorquell.skin")

} // namespace vq::skin
