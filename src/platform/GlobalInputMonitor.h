#pragma once

#include "platform/Services.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace vq::platform {

// Observes pointer buttons and keys pressed anywhere on the desktop, in every application, without
// taking them: the press still reaches what was clicked or the window that has the keyboard.
// Main thread.
class GlobalInputMonitor {
public:
    enum class Button { left, middle, right, other };
    using PressHandler = std::function<void(Button)>;
    // Called with the X key symbol of the key pressed (the symbol without modifiers).
    using KeyHandler = std::function<void(quint32 keysym)>;

    // Stops observing when destroyed.
    class Observation {
    public:
        virtual ~Observation() = default;
    };

    virtual ~GlobalInputMonitor() = default;

    // False when the desktop offers no way to observe (no X server, no XInput 2.2).
    virtual bool canObserve() const = 0;
    // Calls handler for every button press until the observation is destroyed; nullptr when
    // observing is not possible. Wheel steps are not presses.
    virtual std::unique_ptr<Observation> observeButtonPresses(PressHandler handler) = 0;
    // Calls handler for every key press (auto-repeats included) until the observation is
    // destroyed; nullptr when observing is not possible.
    virtual std::unique_ptr<Observation> observeKeyPresses(KeyHandler /*handler*/) { return nullptr; }
};

template <>
std::shared_ptr<GlobalInputMonitor> makeDefaultService<GlobalInputMonitor>();

} // namespace vq::platform
