#pragma once

#include <QLoggingCategory>

// Everything the shelf unit logs goes to "vorquell.shelf".
namespace vq::shelf {

Q_DECLARE_LOGGING_CATEGORY(lcShelf)

} // namespace vq::shelf
