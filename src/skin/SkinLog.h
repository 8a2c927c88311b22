#pragma once

#include <QLoggingCategory>

// Everything the skin unit logs goes to "vorquell.skin".
Q_DECLARE_LOGGING_CATEGORY(lcSkin)
