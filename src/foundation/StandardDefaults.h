#pragma once

#include "platform/Preferences.h"

namespace vq::foundation {

// The process-wide preferences: the installed Preferences service (the JSON file store, or the
// in-memory fake under VORQUELL_PLATFORM=fake), made on first use.
platform::Preferences& standardDefaults();

} // namespace vq::foundation
