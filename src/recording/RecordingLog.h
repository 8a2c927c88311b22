#pragma once

#include <QLoggingCategory>

// Everything the recording unit logs goes to "vorquell.recording".
Q_DECLARE_LOGGING_CATEGORY(lcRecording)
