#include "platform/FakeGlobalInputMonitor.h"

#include <vector>

namespace vq::platform {

class FakeGlobalInputMonitor::FakeObservation final : public Observation {
public:
    FakeObservation(FakeGlobalInputMonitor& owner, int id) : m_owner(owner), m_id(id) {}
    ~FakeObservation() override { m_owner.m_handlers.erase(m_id); }

private:
    FakeGlobalInputMonitor& m_owner;
    int m_id;
};

std::unique_ptr<GlobalInputMonitor::Observation> FakeGlobalInputMonitor::observeButtonPresses(PressHandler handler)
{
    const int id = m_next++;
    m_handlers.emplace(id, std::move(handler));
    return std::make_unique<FakeObservation>(*this, id);
}

void FakeGlobalInputMonitor::press(Button button)
{
    // A handler may end its own observation while it runs.
    std::vector<int> ids;
    for (const auto& [id, handler] : m_handlers) {
        ids.push_back(id);
    }
    for (int id : ids) {
        const auto found = m_handlers.find(id);
        if (found != m_handlers.end()) {
            const PressHandler handler = found->second;
            handler(button);
        }
    }
}

} // namespace vq::platform
