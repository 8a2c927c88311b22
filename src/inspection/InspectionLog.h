#pragma once

#include <QLoggingCategory>

// Everything the inspection unit logs goes to "vorquell.inspection".
namespace vq::inspection {

Q_DECLARE_LOGGING_CATEGORY(lcInspection)

} // namespace vq::inspection
