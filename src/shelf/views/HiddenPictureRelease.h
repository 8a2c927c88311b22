#pragma once

#include "platform/ClockTask.h"

#include <functional>

namespace vq::shelf {

// Lets a hidden view's finished pictures go once it has stayed hidden a while. A shelf hidden
// for a capture and back a moment later (an overlay dismissed) then repaints from its pictures
// instead of drawing cards, cord and shadows afresh on the main thread, in the way of the next
// hot key; a shelf that stays hidden still keeps none. Main thread.
class HiddenPictureRelease {
public:
    static constexpr double kKeepSeconds = 20.0;

    // The view was hidden: release runs after kKeepSeconds unless it shows again first.
    void hidden(std::function<void()> release);
    void shown() { m_task.cancel(); }

private:
    platform::ClockTask m_task;
};

} // namespace vq::shelf
