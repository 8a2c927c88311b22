#include "stitching/StitchingLog.h"

Q_LOGGING_CATEGORY(lcStitching, "vorquell.stitching")
