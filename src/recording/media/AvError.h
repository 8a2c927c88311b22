#pragma once

#include "platform/PlatformError.h"

#include <QString>

namespace vq::recording {

inline const QString kMediaErrorDomain = QStringLiteral("vorquell.media");

// A PlatformError for a failed FFmpeg call: what was being done and FFmpeg's own text.
platform::PlatformError avError(const QString& what, int code);
// Throws avError when code is negative; returns code otherwise.
int avCheck(int code, const QString& what);

} // namespace vq::recording
