#pragma once

#include <QLoggingCategory>

// Everything the island unit logs goes to "vorquell.island".
namespace vq::island {

Q_DECLARE_LOGGING_CATEGORY(lcIsland)

} // namespace vq::island
