/*
 * Ties a button handler's registration to the lifetime of an object: the id given by add is kept
 * in the observation, whose destructor removes it. The observer set is held by reference and must
 * outlive the observation.
 */
#include "platform/FakeGlobalInputMonitor.h"

namespace vq::platform {

namespace {
class FakeObservation final : public GlobalInputMonitor::Observation {
public:
    FakeObservation(ButtonPressObservers& observers, int id) : m_observers(observers), m_id(id) {}
    ~FakeObservation() override { m_observers.remove(m_id); }

private:
    ButtonPressObservers& m_observers;
    int m_id;
};
} // namespace

std::unique_ptr<GlobalInputMonitor::Observation> FakeGlobalInputMonitor::observeButtonPresses(PressHandler handler)
{
    return std::make_unique<FakeObservation>(m_observers, m_observers.add(std::move(handler)));
}

} // namespace vq::platform
