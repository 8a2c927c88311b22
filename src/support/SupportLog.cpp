/*
 * Holds the one definition of lcSupport() that the unit's logging calls link against.
 */
#include "support/SupportLog.h"

namespace vq::support {

Q_LOGGING_CATEGORY(lcSupport, "vorquell.support")

} // namespace vq::support
