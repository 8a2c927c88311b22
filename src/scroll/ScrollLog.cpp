/*
 * Holds the single definition behind the logging category its header declares.
 */
#include "scroll/ScrollLog.h"

namespace vq::scroll {

Q_LOGGING_CATEGORY(lcScroll, "vorquell.scroll")

} // namespace vq::scroll
