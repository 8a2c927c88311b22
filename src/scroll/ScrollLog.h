#pragma once

#include <QLoggingCategory>

// Everything the scroll unit logs goes to "vorquell.scroll".
namespace vq::scroll {

Q_DECLARE_LOGGING_CATEGORY(lcScroll)

} // namespace vq::scroll
