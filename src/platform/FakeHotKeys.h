#pragma once

#include "platform/HotKeys.h"

#include <QList>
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

    // A combination another program holds: registering it fails.
    void holdElsewhere(quint16 keyCode, quint32 modifiers) { m_taken.insert({keyCode, modifiers}); }
    void releaseElsewhere(quint16 keyCode, quint32 modifiers) { m_taken.remove({keyCode, modifiers}); }
    // Presses a combination: emits pressed for the identifier registered under it, if any.
    void press(quint16 keyCode, quint32 modifiers);
    void setKeyDown(quint16 keyCode, bool down);

    const QList<Registration>& registrations() const { return m_registrations; }
    int unregisterCount() const { return m_unregisterCount; }

private:
    QList<Registration> m_registrations;
    QSet<std::pair<quint16, quint32>> m_taken;
    QSet<quint16> m_down;
    int m_unregisterCount = 0;
};

} // namespace vq::platform
