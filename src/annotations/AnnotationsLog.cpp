/*
 * Defines the logging category that the header declares for this unit.
 */
#include "annotations/AnnotationsLog.h"

namespace vq::annotations {

Q_LOGGING_CATEGORY(lcAnnotations, "vorquell.annotations")

} // namespace vq::annotations
