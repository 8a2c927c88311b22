/*
 * Defines the logging category that the shelf's sources write to.
 */
#include "shelf/ShelfLog.h"

namespace vq::shelf {

Q_LOGGING_CATEGORY(lcShelf, "vorquell.shelf")

} // namespace vq::shelf
