/*
 * Defines the logging category that the header only declares.
 */
#include "foundation/FoundationLog.h"

namespace vq::foundation {

Q_LOGGING_CATEGORY(lcFoundation, "vorquell.foundation")

} // namespace vq::foundation
