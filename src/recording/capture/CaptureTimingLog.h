#pragma once

#include <QLoggingCategory>

// One line per grabbed frame and per chunk of sound with their times on the segment's clock, for
// telling which side drifts when picture and sound part. Off unless asked for:
// QT_LOGGING_RULES="vorquell.recording.timing.debug=true".
namespace vq::recording {

Q_DECLARE_LOGGING_CATEGORY(lcCaptureTiming)

} // namespace vq::recording
