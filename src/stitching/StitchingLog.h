#pragma once

#include <QLoggingCategory>

// Everything the stitching unit logs goes to "vorquell.stitching".
Q_DECLARE_LOGGING_CATEGORY(lcStitching)
