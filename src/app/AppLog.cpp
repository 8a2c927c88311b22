#include "app/AppLog.h"

namespace vq::app {

Q_LOGGING_CATEGORY(lcApp, "vorquell.app")

} // namespace vq::app
