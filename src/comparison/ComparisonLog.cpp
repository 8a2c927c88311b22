/*
 * Defines the logging category that the comparison's messages go through.
 */
#include "comparison/ComparisonLog.h"

namespace vq::comparison {

Q_LOGGING_CATEGORY(lcComparison, "vorquell.comparison")

} // namespace vq::comparison
