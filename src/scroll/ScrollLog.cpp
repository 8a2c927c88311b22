#include "scroll/ScrollLog.h"

Q_LOGGING_CATEGORY(lcScroll, "vorquell.scroll")
