#pragma once

#include "platform/Clock.h"
#include "platform/Services.h"

namespace vq {

// Dates of the shelf store are seconds, with fraction, since 1 January 2001 00:00:00 UTC:
// the unit of "index.json", kept as a double so that stored times round-trip exactly.
inline constexpr double kSecondsFrom1970To2001 = 978'307'200.0;

inline double referenceDateFromUnix(double secondsSince1970)
{
    return secondsSince1970 - kSecondsFrom1970To2001;
}

// Now, read from the injectable clock.
inline double referenceDateNow()
{
    return referenceDateFromUnix(platform::service<platform::Clock>().wallTime());
}

} // namespace vq
