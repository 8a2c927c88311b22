#pragma once

#include <QLoggingCategory>

// Everything the skin unit logs goes to "vorquell.skin".
namespace vq::skin {

Q_DECLARE_LOGGING_CATEGORY(lcSkin)

} // namespace vq::skin
