#pragma once

#include "platform/ButtonPressObservers.h"
#include "platform/GlobalInputMonitor.h"

namespace vq::platform {

// Presses come from the test.
class FakeGlobalInputMonitor final : public GlobalInputMonitor {
public:
    bool canObserve() const override { return true; }
    std::unique_ptr<Observation> observeButtonPresses(PressHandler handler) override;

    // Delivers a press to every observer, as the desktop would.
    void press(Button button) { m_observers.deliver(button); }
    int observerCount() const { return m_observers.size(); }

private:
    ButtonPressObservers m_observers;
};

} // namespace vq::platform
