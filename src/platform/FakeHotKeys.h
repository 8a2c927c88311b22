#pragma once

#include "platform/HotKeys.h"

#include <QList>
#include <QPointer>
#include <QWindow>
#include <QSet>

#include <utility>

namespace vq::platform {

// Hot keys in memory: combinations can be marked as held by another program, presses and
// key states are made by the test.
class FakeHotKeys final : public HotKeys {
    Q_OBJECT
public:
    struct Registration {
        quint32 id;
        quint16 keyCode;
        quint32 modifiers;
        bool operator==(const Registration&) const = default;
    };

    bool registerHotKey(quint32 id, quint16 keyCode, quint32 modifiers) override;
    void unregisterAll() override;
    bool isKeyDown(quint16 keyCode) const override { return m_down.contains(keyCode); }
    bool interceptKeyboard(QWindow* window, bool on) override;

    // A combination another program holds: registering it fails.
    void holdElsewhere(quint16 keyCode, quint32 modifiers) { m_taken.insert({keyCode, modifiers}); }
    void releaseElsewhere(quint16 keyCode, quint32 modifiers) { m_taken.remove({keyCode, modifiers}); }
    // Presses a combination. While the keyboard is intercepted the press goes to the
    // intercepting window: nothing fires, and no other program sees it. Otherwise another
    // program holding it takes it (counted in pressesTakenElsewhere), else pressed is emitted
    // for the identifier registered under it, if any.
    void press(quint16 keyCode, quint32 modifiers);
    // The mapping changed and the registration with this identifier was refused anew.
    void loseRegistration(quint32 id);
    // The keyboard is already taken by another program: interception fails.
    void setKeyboardTakenElsewhere(bool taken) { m_keyboardTaken = taken; }
    void setKeyDown(quint16 keyCode, bool down);

    const QList<Registration>& registrations() const { return m_registrations; }
    int unregisterCount() const { return m_unregisterCount; }
    QWindow* interceptingWindow() const { return m_intercepting; }
    int pressesTakenElsewhere() const { return m_takenElsewhere; }

private:
    QList<Registration> m_registrations;
    QSet<std::pair<quint16, quint32>> m_taken;
    QSet<quint16> m_down;
    int m_unregisterCount = 0;
    QPointer<QWindow> m_intercepting;
    bool m_keyboardTaken = false;
    int m_takenElsewhere = 0;
};

} // namespace vq::platform
