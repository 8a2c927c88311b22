/*
 * Simulates system-wide hot keys: registrations are kept in a list, and a simulated press is
 * checked against keyboard interception first, then against combinations held elsewhere, and last
 * against that list.
 */
#include "platform/FakeHotKeys.h"

namespace vq::platform {

bool FakeHotKeys::registerHotKey(quint32 id, quint16 keyCode, quint32 modifiers)
{
    if (m_taken.contains({keyCode, modifiers})) {
        return false;
    }
    m_registrations.append({id, keyCode, modifiers});
    return true;
}

void FakeHotKeys::unregisterAll()
{
    m_registrations.clear();
    ++m_unregisterCount;
}

bool FakeHotKeys::interceptKeyboard(QWindow* window, bool on)
{
    if (!on) {
        // Switching off for a window that is not the intercepting one leaves the current
        // interception in place and still succeeds.
        if (window == m_intercepting) {
            m_intercepting = nullptr;
        }
        return true;
    }
    if (!window || m_keyboardTaken) {
        return false;
    }
    m_intercepting = window;
    return true;
}

void FakeHotKeys::loseRegistration(quint32 id)
{
    // Removed before the signal, so a slot already sees the registration gone and can register the
    // identifier again.
    m_registrations.removeIf([id](const Registration& r) { return r.id == id; });
    Q_EMIT registrationLost(id);
}

void FakeHotKeys::press(quint16 keyCode, quint32 modifiers)
{
    if (m_intercepting) {
        return;
    }
    if (m_taken.contains({keyCode, modifiers})) {
        ++m_takenElsewhere;
        return;
    }
    for (const auto& r : std::as_const(m_registrations)) {
        if (r.keyCode == keyCode && r.modifiers == modifiers) {
            Q_EMIT pressed(r.id);
            // One press fires at most one identifier, the earliest registered. Leaving at once
            // also keeps the loop off a list that a slot may have changed.
            return;
        }
    }
}

void FakeHotKeys::setKeyDown(quint16 keyCode, bool down)
{
    if (down) {
        m_down.insert(keyCode);
    } else {
        m_down.remove(keyCode);
    }
}

} // namespace vq::platform
