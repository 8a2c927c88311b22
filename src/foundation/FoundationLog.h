#pragma once

#include <QLoggingCategory>

// Everything the foundation unit logs goes to "vorquell.foundation".
Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
