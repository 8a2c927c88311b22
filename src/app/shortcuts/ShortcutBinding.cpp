/*
 * Builds a binding from a key event, writes it as text and decides whether it may be used. The
 * check goes from the key to its modifiers and then to two tables of taken combinations, and the
 * first rule broken supplies the message. Labels and the keys allowed without modifiers come from
 * ShortcutKeyNames, so a key that has no label there is refused here. The methods keep no state
 * and work on the two fields of the binding.
 */
#include "app/shortcuts/ShortcutBinding.h"

#include "app/shortcuts/ShortcutKeyNames.h"
#include "foundation/Localized.h"
#include "platform/KeyCodes.h"

#include <QKeyEvent>

#include <algorithm>

namespace vq::app {

namespace keymod = platform::keymod;

namespace {

struct Reserved {
    quint16 keyCode;
    quint32 modifiers;
};

// Combinations the desktop itself uses (switching programs and input sources, moving between
// workspaces, ending the session); the modifier set must match exactly.
constexpr Reserved kReservedSystem[] = {
    {12, keymod::shift | keymod::command},
    {12, keymod::option | keymod::shift | keymod::command},
    {12, keymod::control | keymod::command},
    {48, keymod::command},
    {48, keymod::shift | keymod::command},
    {50, keymod::command},
    {50, keymod::shift | keymod::command},
    {49, keymod::command},
    {49, keymod::control},
    {49, keymod::control | keymod::option},
    {53, keymod::option | keymod::command},
    {123, keymod::control},
    {124, keymod::control},
    {125, keymod::control},
    {126, keymod::control},
    // Ctrl+Alt+Backspace ends the X session where it is enabled.
    {51, keymod::control | keymod::option},
};

// Ctrl+Alt with F1 to F12 switches to a text console.
constexpr quint16 kConsoleSwitchKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};

// Ctrl with these keys is what applications use for select all, save, undo, cut, copy, paste,
// quit, close, reload, new tab, open, print, address and minimise.
constexpr quint16 kReservedWithCtrl[] = {0, 1, 6, 7, 8, 9, 12, 13, 15, 17, 31, 35, 37, 46};

bool isReservedSystem(const ShortcutBinding& b)
{
    // The modifiers are compared as a whole: Ctrl+Alt+F1 (code 122) is refused here, while
    // Ctrl+Alt+Shift+F1 matches neither this test nor the table below.
    if (b.modifiers == (keymod::control | keymod::option)
        && std::find(std::begin(kConsoleSwitchKeys), std::end(kConsoleSwitchKeys), b.keyCode)
            != std::end(kConsoleSwitchKeys)) {
        return true;
    }
    for (const auto& r : kReservedSystem) {
        if (r.keyCode == b.keyCode && r.modifiers == b.modifiers) {
            return true;
        }
    }
    return false;
}

bool isReservedForApplications(const ShortcutBinding& b)
{
    // Nothing but plain Ctrl counts: Ctrl+S (code 1) is taken, Ctrl+Shift+S is not.
    if (b.modifiers != keymod::control) {
        return false;
    }
    return std::find(std::begin(kReservedWithCtrl), std::end(kReservedWithCtrl), b.keyCode)
        != std::end(kReservedWithCtrl);
}

} // namespace

ShortcutBinding ShortcutBinding::fromKeyEvent(const QKeyEvent& event)
{
    return ShortcutBinding{platform::keyCodeForKeyEvent(event), platform::modifierBitsForQt(event.modifiers())};
}

QString ShortcutBinding::displayText() const
{
    QString text;
    // These checks fix the order of the modifiers, whatever order they were pressed in.
    if (modifiers & keymod::control) {
        text += QStringLiteral("Ctrl+");
    }
    if (modifiers & keymod::option) {
        text += QStringLiteral("Alt+");
    }
    if (modifiers & keymod::shift) {
        text += QStringLiteral("Shift+");
    }
    if (modifiers & keymod::command) {
        text += QStringLiteral("Super+");
    }
    const auto& names = shortcutKeyNames();
    const auto it = names.constFind(keyCode);
    if (it != names.constEnd()) {
        return text + *it;
    }
    // Text is made for invalid bindings too: code 10 has no label, so its number is shown instead.
    return text + foundation::localized(QStringLiteral("按键{0}"), {QString::number(keyCode)});
}

QString ShortcutBinding::validationMessage() const
{
    if (!shortcutKeyNames().contains(keyCode)) {
        return foundation::localized(QStringLiteral("请使用字母、数字、方向键或功能键。"));
    }
    // Both reserved tests compare the whole modifier value, so a stored Ctrl with a stray extra
    // bit would slip past them if it were not stopped here.
    if (modifiers & ~keymod::all) {
        return foundation::localized(QStringLiteral("不支持这组修饰键。"));
    }
    // Shift alone does not count as a modifier: Shift+A is refused, but Shift+F5 passes because F5
    // is in the modifier-free set.
    if (!(modifiers & (keymod::control | keymod::option | keymod::command))
        && !modifierFreeShortcutKeys().contains(keyCode)) {
        return foundation::localized(QStringLiteral("请至少同时按住 Ctrl、Alt 或 Super；不能只用字母或 Shift。"));
    }
    if (isReservedSystem(*this)) {
        return foundation::localized(QStringLiteral("{0} 是常用系统操作，请选择其他组合。"), {displayText()});
    }
    if (isReservedForApplications(*this)) {
        return foundation::localized(QStringLiteral("{0} 是常用应用操作，请选择其他组合。"), {displayText()});
    }
    return {};
}

} // namespace vq::app
