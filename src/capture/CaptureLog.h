#pragma once

#include <QLoggingCategory>

// Everything the capture unit logs goes to "vorquell.capture".
namespace vq::capture {

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

} // namespace vq::capture
