#pragma once

#include "platform/Clock.h"
#include "platform/Services.h"

namespace vq::shelf {

// Dates of the shelf store are seconds, with fraction, since 1 January 2001 00:00:00 UTC:
// the unit of "index.json", kept as a double so that stored times round-trip exactly.
inline constexpr double kSecondsFrom1970To2001 = 978'307'200.0;

inline double referenceDateFromUnix(double secondsSince1970)
{
    return secondsSince1970 - kSecondsFrom1970To2001;
}

// Earlier builds stored captures and imports with seconds since 1970 in place of 2001. Such a
// date lies 31 years ahead; one more than a year ahead whose 1970 reading is not in the future
// is taken as one of those and moved back, so the record sorts and evicts where it belongs.
inline double storedDateOnReferenceClock(double stored, double now)
{
    constexpr double kYear = 365.0 * 24 * 3600;
    const double asUnix = referenceDateFromUnix(stored);
    if (stored > now + kYear && asUnix <= now + 24 * 3600) {
        return asUnix;
    }
    return stored;
}

// Now, read from the injectable clock.
inline double referenceDateNow()
{
    return referenceDateFromUnix(platform::service<platform::Clock>().wallTime());
}

} // namespace vq::shelf
