#pragma once

#include <QLoggingCategory>

// Everything the stitching unit logs goes to "vorquell.stitching".
namespace vq::stitching {

Q_DECLARE_LOGGING_CATEGORY(lcStitching)

} // namespace vq::stitching
