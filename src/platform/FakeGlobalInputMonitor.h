/*
 * Lets a test play the part of the desktop's input: handlers are registered in one of two sets,
 * one for buttons and one for keys, and a simulated press is delivered to the matching set alone.
 * The observer counts let a test check that registrations come and go as expected.
 */
#pragma once

#include "platform/ButtonPressObservers.h"
#include "platform/GlobalInputMonitor.h"
#include "platform/KeyPressObservers.h"

#include <memory>

namespace vq::platform {

// Presses come from the test.
class FakeGlobalInputMonitor final : public GlobalInputMonitor {
public:
    bool canObserve() const override { return true; }
    std::unique_ptr<Observation> observeButtonPresses(PressHandler handler) override
    {
        return m_observers->observe(std::move(handler));
    }

    std::unique_ptr<Observation> observeKeyPresses(KeyHandler handler) override
    {
        return m_keyObservers->observe(std::move(handler));
    }

    // Delivers a press to every observer, as the desktop would.
    void press(Button button) { m_observers->deliver(button); }
    void pressKey(quint32 keysym) { m_keyObservers->deliver(keysym); }
    int observerCount() const { return m_observers->size(); }
    int keyObserverCount() const { return m_keyObservers->size(); }

private:
    // Both sets exist from construction and are not replaced in this class, so the methods use
    // them without a null check.
    std::shared_ptr<ButtonPressObservers> m_observers = std::make_shared<ButtonPressObservers>();
    std::shared_ptr<KeyPressObservers> m_keyObservers = std::make_shared<KeyPressObservers>();
};

} // namespace vq::platform
