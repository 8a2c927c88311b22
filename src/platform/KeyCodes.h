#pragma once

#include <QtGlobal>
#include <qnamespace.h>

#include <optional>
#include <span>

class QKeyEvent;

namespace vq::platform {

// Modifier bits of a stored key combination. They name physical keys: control is Ctrl,
// option is Alt, shift is Shift and command is Super.
namespace keymod {
constexpr quint32 command = 0x100;
constexpr quint32 shift = 0x200;
constexpr quint32 option = 0x800;
constexpr quint32 control = 0x1000;
constexpr quint32 all = command | shift | option | control;
} // namespace keymod

// A stored key code that names no key of the table; key events of unknown keys carry it.
constexpr quint16 kUnknownKeyCode = 0xFFFF;
// The stored key code of Esc.
constexpr quint16 kEscapeKeyCode = 53;

// One key of the stored format: its 16-bit virtual key code, the X key symbol it is grabbed
// and read under, and the Qt key (with the keypad flag) that Qt reports for it.
struct KeyCodeEntry {
    quint16 keyCode;
    quint32 keysym;
    int qtKey;
    bool keypad;
};

// The one table between stored key codes, X key symbols and Qt keys.
std::span<const KeyCodeEntry> keyCodeTable();

std::optional<quint32> keysymForKeyCode(quint16 keyCode);
std::optional<quint16> keyCodeForQtKey(int qtKey, bool keypad);

// The stored key code of the physical key of a key event. Under X11 the event's hardware key
// code decides, so Ctrl+Shift+1 is the key 1 whatever symbol Shift gives it; elsewhere the Qt
// key decides. Unknown keys give kUnknownKeyCode.
quint16 keyCodeForKeyEvent(const QKeyEvent& event);

// Modifier keys (Ctrl, Shift, Caps Lock, ...) pressed alone: never the key of a combination.
bool isModifierOnlyKey(int qtKey);

// The stored modifier bits of Qt keyboard modifiers: Ctrl, Alt, Shift, Meta (Super on X11).
quint32 modifierBitsForQt(Qt::KeyboardModifiers modifiers);

} // namespace vq::platform
