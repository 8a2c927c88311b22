/*
 * Defines the logging category object that the island's header declares.
 */
#include "island/IslandLog.h"

namespace vq::island {

Q_LOGGING_CATEGORY(lcIsland, "vorquell.island")

} // namespace vq::island
