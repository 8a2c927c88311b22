#pragma once

#include <QLoggingCategory>

// Everything the app unit logs goes to "vorquell.app".
Q_DECLARE_LOGGING_CATEGORY(lcApp)
