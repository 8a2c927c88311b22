#pragma once

#include <QLoggingCategory>

// Everything the comparison unit logs goes to "vorquell.comparison".
namespace vq::comparison {

Q_DECLARE_LOGGING_CATEGORY(lcComparison)

} // namespace vq::comparison
