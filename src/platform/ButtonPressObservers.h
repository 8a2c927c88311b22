#pragma once

#include "platform/GlobalInputMonitor.h"

#include <map>

namespace vq::platform {

// The handlers of a global input monitor, by observation id.
class ButtonPressObservers {
public:
    int add(GlobalInputMonitor::PressHandler handler);
    void remove(int id) { m_handlers.erase(id); }
    bool empty() const { return m_handlers.empty(); }
    int size() const { return int(m_handlers.size()); }
    // Calls every handler; a handler may end any observation, its own included, while it runs.
    void deliver(GlobalInputMonitor::Button button);

private:
    int m_next = 1;
    std::map<int, GlobalInputMonitor::PressHandler> m_handlers;
};

} // namespace vq::platform
