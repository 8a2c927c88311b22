#pragma once

#include "foundation/CaptureMode.h"

namespace vq::foundation {

// One ask for a capture, the same value from the hot key, the menu, the shelf, the island or the
// timed capture's staging down to where the picture is taken: what to take, after how many
// seconds (0: at once), and whether its landing keeps the shelf quiet for the island.
struct CaptureRequest {
    // At once, announced by the shelf.
    constexpr explicit CaptureRequest(CaptureMode kind) : kind(kind) {}

    // After a countdown of seconds; its landing leaves the word to the island.
    static constexpr CaptureRequest timed(CaptureMode kind, int seconds)
    {
        CaptureRequest request(kind);
        request.delay = seconds;
        request.quiet = true;
        return request;
    }

    CaptureMode kind;
    int delay = 0;
    bool quiet = false;

    friend constexpr bool operator==(const CaptureRequest&, const CaptureRequest&) = default;
};

} // namespace vq::foundation
