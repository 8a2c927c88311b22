#pragma once

#include <QLoggingCategory>

// Everything the recording unit logs goes to "vorquell.recording".
namespace vq::recording {

Q_DECLARE_LOGGING_CATEGORY(lcRecording)

} // namespace vq::recording
