/*
 * Translates between stored key codes, X key symbols and Qt keys by searching one constant table.
 * A key event is first looked up by its hardware code in the X keyboard mapping, whose symbols are
 * then searched in the table; if that finds nothing, the Qt key and its keypad flag are searched
 * instead. Each search returns its first match, so the codes, the symbols and the pairs of Qt key
 * and keypad flag must stay unique in the table. No state is kept between calls.
 */
#include "platform/KeyCodes.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb_keysyms.h>

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

#include <array>
#include <memory>

namespace vq::platform {

namespace {

// Returns a typed entry, so that std::array can deduce both its element type and its length from
// the list below. Adding a key therefore needs no count to be changed.
constexpr KeyCodeEntry entry(quint16 code, quint32 keysym, int qtKey, bool keypad = false)
{
    return KeyCodeEntry{code, keysym, qtKey, keypad};
}

// Codes follow the stored format (the virtual key codes of a US keyboard); the key symbols are
// those of the unshifted keys.
constexpr std::array kTable{
    entry(0, XK_a, Qt::Key_A),
    entry(1, XK_s, Qt::Key_S),
    entry(2, XK_d, Qt::Key_D),
    entry(3, XK_f, Qt::Key_F),
    entry(4, XK_h, Qt::Key_H),
    entry(5, XK_g, Qt::Key_G),
    entry(6, XK_z, Qt::Key_Z),
    entry(7, XK_x, Qt::Key_X),
    entry(8, XK_c, Qt::Key_C),
    entry(9, XK_v, Qt::Key_V),
    entry(11, XK_b, Qt::Key_B),
    entry(12, XK_q, Qt::Key_Q),
    entry(13, XK_w, Qt::Key_W),
    entry(14, XK_e, Qt::Key_E),
    entry(15, XK_r, Qt::Key_R),
    entry(16, XK_y, Qt::Key_Y),
    entry(17, XK_t, Qt::Key_T),
    entry(18, XK_1, Qt::Key_1),
    entry(19, XK_2, Qt::Key_2),
    entry(20, XK_3, Qt::Key_3),
    entry(21, XK_4, Qt::Key_4),
    entry(22, XK_6, Qt::Key_6),
    entry(23, XK_5, Qt::Key_5),
    entry(24, XK_equal, Qt::Key_Equal),
    entry(25, XK_9, Qt::Key_9),
    entry(26, XK_7, Qt::Key_7),
    entry(27, XK_minus, Qt::Key_Minus),
    entry(28, XK_8, Qt::Key_8),
    entry(29, XK_0, Qt::Key_0),
    entry(30, XK_bracketright, Qt::Key_BracketRight),
    entry(31, XK_o, Qt::Key_O),
    entry(32, XK_u, Qt::Key_U),
    entry(33, XK_bracketleft, Qt::Key_BracketLeft),
    entry(34, XK_i, Qt::Key_I),
    entry(35, XK_p, Qt::Key_P),
    entry(36, XK_Return, Qt::Key_Return),
    entry(37, XK_l, Qt::Key_L),
    entry(38, XK_j, Qt::Key_J),
    entry(39, XK_apostrophe, Qt::Key_Apostrophe),
    entry(40, XK_k, Qt::Key_K),
    entry(41, XK_semicolon, Qt::Key_Semicolon),
    entry(42, XK_backslash, Qt::Key_Backslash),
    entry(43, XK_comma, Qt::Key_Comma),
    entry(44, XK_slash, Qt::Key_Slash),
    entry(45, XK_n, Qt::Key_N),
    entry(46, XK_m, Qt::Key_M),
    entry(47, XK_period, Qt::Key_Period),
    entry(48, XK_Tab, Qt::Key_Tab),
    entry(49, XK_space, Qt::Key_Space),
    entry(50, XK_grave, Qt::Key_QuoteLeft),
    entry(51, XK_BackSpace, Qt::Key_Backspace),
    entry(53, XK_Escape, Qt::Key_Escape),
    entry(65, XK_KP_Decimal, Qt::Key_Period, true),
    entry(67, XK_KP_Multiply, Qt::Key_Asterisk, true),
    entry(69, XK_KP_Add, Qt::Key_Plus, true),
    entry(75, XK_KP_Divide, Qt::Key_Slash, true),
    entry(76, XK_KP_Enter, Qt::Key_Enter, true),
    entry(78, XK_KP_Subtract, Qt::Key_Minus, true),
    entry(81, XK_KP_Equal, Qt::Key_Equal, true),
    entry(82, XK_KP_0, Qt::Key_0, true),
    entry(83, XK_KP_1, Qt::Key_1, true),
    entry(84, XK_KP_2, Qt::Key_2, true),
    entry(85, XK_KP_3, Qt::Key_3, true),
    entry(86, XK_KP_4, Qt::Key_4, true),
    entry(87, XK_KP_5, Qt::Key_5, true),
    entry(88, XK_KP_6, Qt::Key_6, true),
    entry(89, XK_KP_7, Qt::Key_7, true),
    entry(91, XK_KP_8, Qt::Key_8, true),
    entry(92, XK_KP_9, Qt::Key_9, true),
    entry(96, XK_F5, Qt::Key_F5),
    entry(97, XK_F6, Qt::Key_F6),
    entry(98, XK_F7, Qt::Key_F7),
    entry(99, XK_F3, Qt::Key_F3),
    entry(100, XK_F8, Qt::Key_F8),
    entry(101, XK_F9, Qt::Key_F9),
    entry(103, XK_F11, Qt::Key_F11),
    entry(105, XK_F13, Qt::Key_F13),
    entry(106, XK_F16, Qt::Key_F16),
    entry(107, XK_F14, Qt::Key_F14),
    entry(109, XK_F10, Qt::Key_F10),
    entry(111, XK_F12, Qt::Key_F12),
    entry(113, XK_F15, Qt::Key_F15),
    entry(115, XK_Home, Qt::Key_Home),
    entry(116, XK_Prior, Qt::Key_PageUp),
    entry(117, XK_Delete, Qt::Key_Delete),
    entry(118, XK_F4, Qt::Key_F4),
    entry(119, XK_End, Qt::Key_End),
    entry(120, XK_F2, Qt::Key_F2),
    entry(121, XK_Next, Qt::Key_PageDown),
    entry(122, XK_F1, Qt::Key_F1),
    entry(123, XK_Left, Qt::Key_Left),
    entry(124, XK_Right, Qt::Key_Right),
    entry(125, XK_Down, Qt::Key_Down),
    entry(126, XK_Up, Qt::Key_Up),
};

// A match can be code 0, the key A, so callers must test whether the optional holds a value, not
// whether the code is nonzero.
std::optional<quint16> keyCodeForKeysym(xcb_keysym_t keysym)
{
    for (const auto& e : kTable) {
        if (e.keysym == keysym) {
            return e.keyCode;
        }
    }
    return std::nullopt;
}

// The key symbols of an X key code (all shift levels, unshifted first) through Qt's own
// connection; none when the program does not run on X11.
std::optional<quint16> keyCodeForX11KeyCode(quint32 xKeyCode)
{
    // X key codes fit in 8 bits and 0 names no key. Without the range check the cast further down
    // would wrap, so that 256 would be looked up as 0. The platform check comes before any use of
    // the X connection.
    if (xKeyCode == 0 || xKeyCode > 255 || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return std::nullopt;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        return std::nullopt;
    }
    // The symbol table is allocated afresh for each lookup and freed by the deleter on every
    // return path. The connection itself belongs to Qt and must not be closed here.
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
        xcb_key_symbols_alloc(x11->connection()), &xcb_key_symbols_free);
    if (!symbols) {
        return std::nullopt;
    }
    // Columns 0 and 1 are the unshifted and shifted symbols of the first layout group, 2 and 3
    // those of the second. The key 1 matches in column 0 and gives 18, whether or not Shift is
    // held. Keypad 7 usually has KP_Home in column 0, which the table lacks, and then KP_7 in
    // column 1, which gives 89.
    for (int column = 0; column < 4; ++column) {
        const xcb_keysym_t keysym =
            xcb_key_symbols_get_keysym(symbols.get(), static_cast<xcb_keycode_t>(xKeyCode), column);
        // An empty column does not end the search, since a later column may still hold a symbol.
        if (keysym == XCB_NO_SYMBOL) {
            continue;
        }
        if (auto code = keyCodeForKeysym(keysym)) {
            return code;
        }
    }
    return std::nullopt;
}

} // namespace

// The span points at constant storage that lasts as long as the program, so callers may keep it.
std::span<const KeyCodeEntry> keyCodeTable()
{
    return kTable;
}

// Codes without an entry, such as 10 or kUnknownKeyCode, give no value.
std::optional<quint32> keysymForKeyCode(quint16 keyCode)
{
    for (const auto& e : kTable) {
        if (e.keyCode == keyCode) {
            return e.keysym;
        }
    }
    return std::nullopt;
}

// Matches the Qt key together with the keypad flag, because Qt uses the same key value for both
// digits: Key_7 gives 26 on the main block and 89 on the keypad.
std::optional<quint16> keyCodeForQtKey(int qtKey, bool keypad)
{
    // Shift+Tab arrives as Backtab.
    if (qtKey == Qt::Key_Backtab) {
        qtKey = Qt::Key_Tab;
    }
    for (const auto& e : kTable) {
        if (e.qtKey == qtKey && e.keypad == keypad) {
            return e.keyCode;
        }
    }
    // Keypad keys without Num Lock (Home, arrows, ...) read as their plain keys.
    if (keypad) {
        // Key_Home with the keypad flag has no entry of its own and ends up as 115. The second
        // call passes false, so the recursion is at most one level deep.
        return keyCodeForQtKey(qtKey, false);
    }
    return std::nullopt;
}

quint16 keyCodeForKeyEvent(const QKeyEvent& event)
{
    // Tests that a code was found, not its value, so code 0 is returned like the others. Events
    // with no native scan code fall through to the Qt key.
    if (auto code = keyCodeForX11KeyCode(event.nativeScanCode())) {
        return *code;
    }
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    // On X11 this is also reached when none of the symbols of the hardware key is in the table.
    return keyCodeForQtKey(event.key(), keypad).value_or(kUnknownKeyCode);
}

bool isModifierOnlyKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case 0: // text input without a key
        return true;
    default:
        return false;
    }
}

// Builds the mask one flag at a time: Ctrl+Shift gives 0x1000 | 0x200 = 0x1200. Other Qt flags,
// such as KeypadModifier, are dropped and so cannot make two equal combinations differ.
quint32 modifierBitsForQt(Qt::KeyboardModifiers modifiers)
{
    quint32 bits = 0;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        bits |= keymod::control;
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        bits |= keymod::option;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        bits |= keymod::shift;
    }
    if (modifiers.testFlag(Qt::MetaModifier)) {
        bits |= keymod::command;
    }
    return bits;
}

} // namespace vq::platform
