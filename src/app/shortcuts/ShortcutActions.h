#pragma once

#include "app/shortcuts/ShortcutBinding.h"
#include "foundation/CaptureRequest.h"
#include "foundation/Localized.h"

#include <QStringList>

#include <array>
#include <optional>

namespace vq::app {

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

// One global action: its title (a text key), its default key (pressed with Ctrl+Alt), and the
// capture a press asks for when it is a plain capture; the others run a command of their own.
struct ShortcutActionRow {
    ShortcutAction action;
    const char* titleKey;
    quint16 defaultKey;
    std::optional<foundation::CaptureRequest> request;
};

// Everything the hot keys, the menu's shortcut rows and the default bindings read of the
// actions, in action order.
inline constexpr std::array kShortcutActionRows{
    ShortcutActionRow{ShortcutAction::areaCapture, foundation::textKey("框选截图"), 1,
                      foundation::CaptureRequest(foundation::CaptureMode::region)}, // S
    ShortcutActionRow{ShortcutAction::scrollingCapture, foundation::textKey("滚动长截图"), 37,
                      foundation::CaptureRequest(foundation::CaptureMode::longShot)}, // L
    ShortcutActionRow{ShortcutAction::fullScreenCapture, foundation::textKey("全屏截图"), 3,
                      foundation::CaptureRequest(foundation::CaptureMode::full)}, // F
    ShortcutActionRow{ShortcutAction::screenColorPicking, foundation::textKey("屏幕吸色"), 8, std::nullopt}, // C
    ShortcutActionRow{ShortcutAction::regionRecording, foundation::textKey("选区录屏"), 15, std::nullopt}, // R
    ShortcutActionRow{ShortcutAction::screenRuler, foundation::textKey("屏幕像素标尺"), 46,
                      foundation::CaptureRequest(foundation::CaptureMode::screenRuler)}, // M
    ShortcutActionRow{ShortcutAction::silenceShelf, foundation::textKey("静默展示架"), 35, std::nullopt}, // P
    ShortcutActionRow{ShortcutAction::timedCapture, foundation::textKey("定时截图"), 17, std::nullopt}, // T
    ShortcutActionRow{ShortcutAction::fullScreenRecording, foundation::textKey("全屏录屏"), 9, std::nullopt}, // V
};

constexpr int kShortcutActionCount = int(kShortcutActionRows.size());

constexpr bool rowsInActionOrder()
{
    for (int i = 0; i < kShortcutActionCount; ++i) {
        if (int(kShortcutActionRows[i].action) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInActionOrder(), "a row's place is its action's index");

// The action's place in a list of bindings (and in the menu's shortcut rows).
constexpr int shortcutIndex(ShortcutAction action)
{
    return static_cast<int>(action);
}
constexpr const ShortcutActionRow& shortcutActionRow(ShortcutAction action)
{
    return kShortcutActionRows[shortcutIndex(action)];
}
// The action at a place in that order; none outside it.
constexpr std::optional<ShortcutAction> shortcutActionAt(int index)
{
    return index >= 0 && index < kShortcutActionCount ? std::optional(kShortcutActionRows[index].action) : std::nullopt;
}

// The actions' titles in the user's language, in action order (looked up once).
const QStringList& shortcutActionTitles();
QString shortcutActionTitle(ShortcutAction action);
// Ctrl+Alt with each row's default key.
const ShortcutBindings& defaultShortcutBindings();
// The action's binding; none when it has none or the list is too short to hold it.
const std::optional<ShortcutBinding>& shortcutBinding(const ShortcutBindings& bindings, ShortcutAction action);

constexpr quint32 hotKeyId(ShortcutAction action)
{
    return static_cast<quint32>(shortcutIndex(action)) + 1;
}
// The action of a hot-key identifier; none for an identifier no action has.
constexpr std::optional<ShortcutAction> actionForHotKeyId(quint32 id)
{
    return id >= 1 && id <= quint32(kShortcutActionCount) ? shortcutActionAt(int(id) - 1) : std::nullopt;
}

} // namespace vq::app
