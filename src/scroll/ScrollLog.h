#pragma once

#include <QLoggingCategory>

// Everything the scroll unit logs goes to "vorquell.scroll".
Q_DECLARE_LOGGING_CATEGORY(lcScroll)
