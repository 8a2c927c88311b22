#pragma once

#include <QLoggingCategory>

// Everything the support unit logs goes to "vorquell.support".
namespace vq::support {

Q_DECLARE_LOGGING_CATEGORY(lcSupport)

} // namespace vq::support
