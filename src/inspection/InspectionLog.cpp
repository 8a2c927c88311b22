/*
 * Defines the category that the inspection log messages are sent through.
 */
#include "inspection/InspectionLog.h"

namespace vq::inspection {

Q_LOGGING_CATEGORY(lcInspection, "vorquell.inspection")

} // namespace vq::inspection
