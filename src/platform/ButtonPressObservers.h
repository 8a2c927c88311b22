#pragma once

#include "platform/GlobalInputMonitor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vq::platform {

// The handlers of a global input monitor, by observation. Observations refer to the handlers
// weakly, so one that outlives its monitor (a replaced service) ends harmlessly.
class ButtonPressObservers : public std::enable_shared_from_this<ButtonPressObservers> {
public:
    // Called with true when the first observation starts and false when the last one ends.
    explicit ButtonPressObservers(std::function<void(bool observing)> onObservingChanged = {})
        : m_onObservingChanged(std::move(onObservingChanged))
    {
    }

    // Adds a handler until the returned observation is destroyed. Own the observers through a
    // shared_ptr. With a start time (the desktop's millisecond clock), presses made at or before
    // it are not handed to this handler: they happened before it began observing.
    std::unique_ptr<GlobalInputMonitor::Observation> observe(GlobalInputMonitor::PressHandler handler,
                                                             std::optional<std::uint32_t> startedAt = std::nullopt);
    bool empty() const { return m_handlers.empty(); }
    int size() const { return int(m_handlers.size()); }
    // Calls every handler; a handler may end any observation, its own included, while it runs.
    // time: when the press happened, on the desktop's clock, when known.
    void deliver(GlobalInputMonitor::Button button, std::optional<std::uint32_t> time = std::nullopt);

private:
    void remove(int id);

    std::function<void(bool observing)> m_onObservingChanged;
    int m_next = 1;
    struct Entry {
        GlobalInputMonitor::PressHandler handler;
        std::optional<std::uint32_t> startedAt;
    };
    std::map<int, Entry> m_handlers;
};

} // namespace vq::platform
