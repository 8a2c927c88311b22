#pragma once

#include <optional>

namespace vq::shelf {

// Whether the shelf is revealed and what the pointer is doing about it. Times are uptime seconds.
struct ShelfRevealState {
    bool revealed = false;
    std::optional<double> enterSince; // the pointer began asking for the shelf
    std::optional<double> leaveSince; // the pointer began leaving it
    double holdUntil = 0; // a revealed shelf does not collapse before this
    bool awaitingPointerExit = false; // after a user collapse: no hover reveal until the pointer left

    // Collapsed: nothing pending, no hold, the exit latch as asked.
    static ShelfRevealState collapsed(bool latch)
    {
        ShelfRevealState state;
        state.awaitingPointerExit = latch;
        return state;
    }

    bool operator==(const ShelfRevealState&) const = default;
};

} // namespace vq::shelf
