#include "inspection/InspectionLog.h"

Q_LOGGING_CATEGORY(lcInspection, "vorquell.inspection")
