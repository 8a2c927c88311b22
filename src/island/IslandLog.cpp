#include "island/IslandLog.h"

Q_LOGGING_CATEGORY(lcIsland, "vorquell.island")
