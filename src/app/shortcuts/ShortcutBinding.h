#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

class QKeyEvent;

namespace vq::app {

// A global hot key: a 16-bit stored key code and modifier bits (platform/KeyCodes.h: control
// 0x1000, option 0x800, shift 0x200, command 0x100; physically Ctrl, Alt, Shift, Super).
struct ShortcutBinding {
    quint16 keyCode = 0;
    quint32 modifiers = 0;

    bool operator==(const ShortcutBinding&) const = default;

    // The key and modifiers of a key press; lock, keypad and other flags are dropped.
    static ShortcutBinding fromKeyEvent(const QKeyEvent& event);

    // How the combination reads, for example "Ctrl+Alt+S".
    QString displayText() const;
    // Empty when the combination may be used, else why not (the first rule it breaks).
    QString validationMessage() const;
};

// One entry per action, in action order; an empty entry is an action without a shortcut.
using ShortcutBindings = QList<std::optional<ShortcutBinding>>;

inline size_t qHash(const ShortcutBinding& b, size_t seed = 0)
{
    return qHashMulti(seed, b.keyCode, b.modifiers);
}

} // namespace vq::app
