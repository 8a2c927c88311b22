#include "platform/ButtonPressObservers.h"

#include <vector>

namespace vq::platform {

int ButtonPressObservers::add(GlobalInputMonitor::PressHandler handler)
{
    const int id = m_next++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void ButtonPressObservers::deliver(GlobalInputMonitor::Button button)
{
    std::vector<int> ids;
    for (const auto& entry : m_handlers) {
        ids.push_back(entry.first);
    }
    for (int id : ids) {
        const auto found = m_handlers.find(id);
        if (found != m_handlers.end()) {
            const GlobalInputMonitor::PressHandler handler = found->second;
            handler(button);
        }
    }
}

} // namespace vq::platform
