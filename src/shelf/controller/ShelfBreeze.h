#pragma once

#include "platform/ClockTask.h"

#include <functional>
#include <optional>

namespace vq::shelf {

// When the idle sway runs: armed once the shelf is idle, swaying after a short wait (shorter the
// first time after the shelf came back), stopped with the cards straightened the moment anything
// disallows it. Its 30 Hz timer exists only while a sway runs. Main thread only.
class ShelfBreeze {
public:
    struct Hooks {
        std::function<bool()> allowed;
        std::function<void(double t)> apply; // seconds since the sway began
        std::function<void()> reset;
        std::function<double()> now; // uptime
        std::function<bool()> needsIntroduction; // the shorter first wait is due
        std::function<void()> introduced; // a sway began: the next waits the usual time
    };
    explicit ShelfBreeze(Hooks hooks);

    // The scheduling pass: after every pointer tick and when the switch turns on.
    void update(double now);
    void stop();
    bool isSwaying() const { return m_startedAt.has_value(); }
    bool isArmed() const { return m_wasAllowed; }

    static constexpr double kInterval = 1.0 / 30;
    static constexpr double kIntroductionWait = 0.15;
    static constexpr double kWait = 0.25;

private:
    void tick();

    Hooks m_hooks;
    platform::ClockTask m_timer;
    std::optional<double> m_startedAt;
    bool m_wasAllowed = false;
    double m_nextAt = 0;
};

} // namespace vq::shelf
