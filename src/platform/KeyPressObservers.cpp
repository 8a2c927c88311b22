/*
 * Keeps key handlers by number and calls them for each delivered key symbol. Destroying an
 * observation removes its handler, and the owner is told when the first handler arrives and the
 * last one goes.
 */
#include "platform/KeyPressObservers.h"

#include <vector>

namespace vq::platform {

namespace {

class KeyObservation final : public GlobalInputMonitor::Observation {
public:
    KeyObservation(std::weak_ptr<KeyPressObservers> observers, std::function<void()> end)
        : m_observers(std::move(observers)), m_end(std::move(end))
    {
    }
    ~KeyObservation() override
    {
        // The end callback holds a plain pointer to the observers, so it may run only while they
        // exist.
        if (m_observers.lock()) {
            m_end();
        }
    }

private:
    std::weak_ptr<KeyPressObservers> m_observers;
    std::function<void()> m_end;
};

} // namespace

std::unique_ptr<GlobalInputMonitor::Observation> KeyPressObservers::observe(GlobalInputMonitor::KeyHandler handler)
{
    const int id = m_next++;
    const bool first = m_handlers.empty();
    m_handlers.emplace(id, std::move(handler));
    if (first && m_onObservingChanged) {
        m_onObservingChanged(true);
    }
    KeyPressObservers* self = this;
    return std::make_unique<KeyObservation>(weak_from_this(), [self, id] { self->remove(id); });
}

void KeyPressObservers::remove(int id)
{
    // An unknown id erases nothing and so sends no second notice.
    if (m_handlers.erase(id) && m_handlers.empty() && m_onObservingChanged) {
        m_onObservingChanged(false);
    }
}

void KeyPressObservers::deliver(quint32 keysym)
{
    // The ids are copied because handlers may change the map; one added meanwhile waits for the
    // next key.
    std::vector<int> ids;
    for (const auto& entry : m_handlers) {
        ids.push_back(entry.first);
    }
    for (int id : ids) {
        const auto it = m_handlers.find(id);
        if (it == m_handlers.end()) {
            continue; // ended by an earlier handler
        }
        // A copy, since a handler that ends its own observation erases the stored one while
        // running.
        const GlobalInputMonitor::KeyHandler handler = it->second;
        handler(keysym);
    }
}

} // namespace vq::platform
