#pragma once

#include "platform/FakeClock.h"
#include "skin/menu/MenuServices.h"

#include <QList>

#include <memory>

namespace vq::test {

// Installs a fake clock and records the menu's sounds and memory reliefs; a test's action can
// request feedback of its own with playOther(). Puts everything back when it goes.
class MenuFixture {
public:
    MenuFixture();
    ~MenuFixture();

    platform::FakeClock& clock() { return *m_clock; }
    void playOther() { ++m_requests; } // e.g. an action that plays `copy`
    const QList<skin::MenuSound>& sounds() const { return m_sounds; }
    const QList<double>& reliefs() const { return m_reliefs; }
    void clearSounds() { m_sounds.clear(); }

private:
    std::shared_ptr<platform::FakeClock> m_clock;
    platform::ScopedService<platform::Clock> m_clockGuard;
    quint64 m_requests = 0;
    QList<skin::MenuSound> m_sounds;
    QList<double> m_reliefs;
};

} // namespace vq::test
