#pragma once

#include <QLoggingCategory>

// Everything the platform unit logs goes to "vorquell.platform".
namespace vq::platform {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

} // namespace vq::platform
