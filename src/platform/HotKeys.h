#pragma once

#include "platform/Services.h"

#include <QObject>

class QWindow;

namespace vq::platform {

// System-wide hot keys. A combination is a stored key code with its modifier bits
// (platform/KeyCodes.h); each is registered under an identifier chosen by the caller.
// Presses are delivered on the main thread.
class HotKeys : public QObject {
    Q_OBJECT
public:
    ~HotKeys() override = default;

    // Registers a combination; false when the system refuses it (another program holds it,
    // or the key does not exist on this keyboard).
    virtual bool registerHotKey(quint32 id, quint16 keyCode, quint32 modifiers) = 0;
    // Releases every combination this object registered.
    virtual void unregisterAll() = 0;
    // Whether the physical key is down right now, whichever program has the focus.
    virtual bool isKeyDown(quint16 keyCode) const = 0;

    // While on, every key press goes to window (a keyboard grab), so combinations other programs
    // hold reach it instead of them. False when the keyboard could not be taken.
    virtual bool interceptKeyboard(QWindow* window, bool on) = 0;

Q_SIGNALS:
    void pressed(quint32 id);
    // A registered combination stopped working (the keyboard mapping changed and the system
    // refused it anew); it is no longer registered.
    void registrationLost(quint32 id);
};

template <>
std::shared_ptr<HotKeys> makeDefaultService<HotKeys>();

} // namespace vq::platform
