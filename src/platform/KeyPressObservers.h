#pragma once

#include "platform/GlobalInputMonitor.h"

#include <functional>
#include <map>
#include <memory>

namespace vq::platform {

// The key handlers of a global input monitor, by observation. Observations refer to the
// handlers weakly, so one that outlives its monitor ends harmlessly.
class KeyPressObservers : public std::enable_shared_from_this<KeyPressObservers> {
public:
    // Called with true when the first observation starts and false when the last one ends.
    explicit KeyPressObservers(std::function<void(bool observing)> onObservingChanged = {})
        : m_onObservingChanged(std::move(onObservingChanged))
    {
    }

    // Adds a handler until the returned observation is destroyed. Own the observers through a
    // shared_ptr.
    std::unique_ptr<GlobalInputMonitor::Observation> observe(GlobalInputMonitor::KeyHandler handler);
    int size() const { return int(m_handlers.size()); }
    // Calls every handler; a handler may end any observation, its own included, while it runs.
    void deliver(quint32 keysym);

private:
    void remove(int id);

    std::function<void(bool observing)> m_onObservingChanged;
    int m_next = 1;
    std::map<int, GlobalInputMonitor::KeyHandler> m_handlers;
};

} // namespace vq::platform
