#pragma once

#include "platform/GlobalInputMonitor.h"

#include <map>

namespace vq::platform {

// Presses come from the test.
class FakeGlobalInputMonitor final : public GlobalInputMonitor {
public:
    bool canObserve() const override { return true; }
    std::unique_ptr<Observation> observeButtonPresses(PressHandler handler) override;

    // Delivers a press to every observer, as the desktop would.
    void press(Button button);
    int observerCount() const { return int(m_handlers.size()); }

private:
    class FakeObservation;
    int m_next = 1;
    std::map<int, PressHandler> m_handlers;
};

} // namespace vq::platform
