/*
 * Defines the lcStitching() function through which the unit's logging calls reach their category.
 */
#include "stitching/StitchingLog.h"

namespace vq::stitching {

Q_LOGGING_CATEGORY(lcStitching, "vorquell.stitching")

} // namespace vq::stitching
