#pragma once

#include "foundation/CaptureMode.h"

#include <QtGlobal>

namespace vq {

// Where a capture was asked for.
enum class CaptureOrigin : quint8 {
    hotKey,
    menu,
    statusItem,
    shelf,
    island,
};

// One ask for a capture, the same value from the hot key, the menu, the shelf or the island down
// to the capture's entry: what to take, after how many seconds (0: at once), where it was asked
// for, and whether its landing keeps the shelf quiet for the island.
struct CaptureRequest {
    // A plain kind reads as that capture asked for at once by its hot key.
    constexpr CaptureRequest(CaptureMode kind, CaptureOrigin origin = CaptureOrigin::hotKey, int delay = 0, bool quiet = false)
        : kind(kind), delay(delay), origin(origin), quiet(quiet)
    {
    }

    CaptureMode kind;
    int delay;
    CaptureOrigin origin;
    bool quiet;

    // The same request asked for elsewhere (a row's capture chosen in the menu).
    constexpr CaptureRequest from(CaptureOrigin where) const
    {
        CaptureRequest request = *this;
        request.origin = where;
        return request;
    }
    friend constexpr bool operator==(const CaptureRequest&, const CaptureRequest&) = default;
};

} // namespace vq
