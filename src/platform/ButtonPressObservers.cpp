/*
 * Keeps press handlers in a map under growing ids and calls them in the order they were added.
 * observe() returns an object whose destruction leads to remove(), and the callback hears only of
 * the change between no handlers and some.
 */
#include "platform/ButtonPressObservers.h"

#include <vector>

namespace vq::platform {

namespace {

class WeakObservation final : public GlobalInputMonitor::Observation {
public:
    WeakObservation(std::weak_ptr<ButtonPressObservers> observers, std::function<void(ButtonPressObservers&)> end)
        : m_observers(std::move(observers)), m_end(std::move(end))
    {
    }
    ~WeakObservation() override
    {
        // lock() keeps the observers alive until the removal is done.
        if (const auto observers = m_observers.lock()) {
            m_end(*observers);
        }
    }

private:
    std::weak_ptr<ButtonPressObservers> m_observers;
    std::function<void(ButtonPressObservers&)> m_end;
};

} // namespace

std::unique_ptr<GlobalInputMonitor::Observation> ButtonPressObservers::observe(GlobalInputMonitor::PressHandler handler,
                                                                               std::optional<std::uint32_t> startedAt)
{
    const int id = m_next++;
    m_handlers.emplace(id, Entry{std::move(handler), startedAt});
    if (m_handlers.size() == 1 && m_onObservingChanged) {
        m_onObservingChanged(true);
    }
    return std::make_unique<WeakObservation>(weak_from_this(),
                                             [id](ButtonPressObservers& observers) { observers.remove(id); });
}

void ButtonPressObservers::remove(int id)
{
    if (m_handlers.erase(id) == 1 && m_handlers.empty() && m_onObservingChanged) {
        m_onObservingChanged(false);
    }
}

void ButtonPressObservers::deliver(GlobalInputMonitor::Button button, std::optional<std::uint32_t> time)
{
    // The ids are copied first because a handler may add or remove entries. One removed meanwhile
    // is skipped below; one added waits for the next press.
    std::vector<int> ids;
    for (const auto& entry : m_handlers) {
        ids.push_back(entry.first);
    }
    for (int id : ids) {
        const auto found = m_handlers.find(id);
        if (found == m_handlers.end()) {
            continue;
        }
        // The clock wraps after 49 days: compare by difference.
        if (time && found->second.startedAt && std::int32_t(*time - *found->second.startedAt) <= 0) {
            // From a start at 0xFFFFFFF0 a press at 0x10 differs by 32 and is delivered; an equal
            // time gives 0 and is skipped.
            continue;
        }
        // A copy, since a handler that ends its own observation destroys the stored one while it
        // runs.
        const GlobalInputMonitor::PressHandler handler = found->second.handler;
        handler(button);
    }
}

} // namespace vq::platform
