#include "foundation/FoundationLog.h"

Q_LOGGING_CATEGORY(lcFoundation, "vorquell.foundation")
