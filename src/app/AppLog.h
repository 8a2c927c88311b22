#pragma once

#include <QLoggingCategory>

// Everything the app unit logs goes to "vorquell.app".
namespace vq::app {

Q_DECLARE_LOGGING_CATEGORY(lcApp)

} // namespace vq::app
