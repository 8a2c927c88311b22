#include "comparison/ComparisonLog.h"

Q_LOGGING_CATEGORY(lcComparison, "vorquell.comparison")
