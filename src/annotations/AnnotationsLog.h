#pragma once

#include <QLoggingCategory>

// Everything the notes and watermark unit logs goes to "vorquell.annotations".
namespace vq::annotations {

Q_DECLARE_LOGGING_CATEGORY(lcAnnotations)

} // namespace vq::annotations
