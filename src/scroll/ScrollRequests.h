#pragma once

namespace vq::scroll {

// What the user (or the program) asked of a running scrolling capture. The keys, the island and
// the program's handlers set them; the session reads them between its steps and in every wait.
struct Requests {
    bool cancelled = false; // the capture operation was cancelled as a whole
    bool cancel = false; // Esc, the island's cancel, the program's stop
    bool stop = false; // finish and deliver what was joined
    bool togglePause = false;
    bool speedChanged = false;
    bool screenChangeStop = false; // the stop comes from a display change, sleep or a session switch

    bool cancelling() const { return cancelled || cancel; }
    bool any() const { return cancelled || cancel || stop || togglePause || speedChanged; }
};

} // namespace vq::scroll
