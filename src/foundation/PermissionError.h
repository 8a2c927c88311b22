#pragma once

#include "platform/PlatformError.h"

namespace vq::foundation {

// True when the error means the user refused screen capture: the capture stream's "user
// declined" code, or a description that says "declined" together with "tcc", "capture" or
// "screen" (in any letter case).
bool isScreenCapturePermissionError(const platform::PlatformError& error);

} // namespace vq::foundation
