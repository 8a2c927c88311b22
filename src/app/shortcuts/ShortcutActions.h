#pragma once

#include "app/shortcuts/ShortcutBinding.h"

#include <QStringList>

#include <optional>

namespace vq {

// The nine global actions, in their fixed order. The hot-key identifier of an action is its
// index plus 1.
enum class ShortcutAction {
    areaCapture,
    scrollingCapture,
    fullScreenCapture,
    screenColorPicking,
    regionRecording,
    screenRuler,
    silenceShelf,
    timedCapture,
    fullScreenRecording,
};

constexpr int kShortcutActionCount = 9;

// The actions' titles, in action order (looked up once).
const QStringList& shortcutActionTitles();
// Ctrl+Alt with S, L, F, C, R, M, P, T and V.
const ShortcutBindings& defaultShortcutBindings();

// The action's place in a list of bindings (and in the menu's shortcut rows).
constexpr int shortcutIndex(ShortcutAction action) { return static_cast<int>(action); }
// The action at a place in that order; none outside it.
constexpr std::optional<ShortcutAction> shortcutActionAt(int index)
{
    return index >= 0 && index < kShortcutActionCount ? std::optional(static_cast<ShortcutAction>(index)) : std::nullopt;
}
// The action's binding; none when it has none or the list is too short to hold it.
const std::optional<ShortcutBinding>& shortcutBinding(const ShortcutBindings& bindings, ShortcutAction action);

constexpr quint32 hotKeyId(ShortcutAction action) { return static_cast<quint32>(shortcutIndex(action)) + 1; }
// The action of a hot-key identifier; none for an identifier no action has.
constexpr std::optional<ShortcutAction> actionForHotKeyId(quint32 id)
{
    return id >= 1 && id <= quint32(kShortcutActionCount) ? shortcutActionAt(int(id) - 1) : std::nullopt;
}

} // namespace vq
