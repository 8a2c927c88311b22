#pragma once

#include <QLoggingCategory>

// Everything the foundation unit logs goes to "vorquell.foundation".
namespace vq::foundation {

Q_DECLARE_LOGGING_CATEGORY(lcFoundation)

} // namespace vq::foundation
