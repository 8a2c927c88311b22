#pragma once

#include "app/shortcuts/ShortcutBinding.h"

#include <QStringList>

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

inline quint32 hotKeyIdForIndex(int index) { return static_cast<quint32>(index) + 1; }
// The action of a hot-key identifier; -1 for an identifier no action has.
inline int actionIndexForHotKeyId(quint32 id) { return id >= 1 && id <= quint32(kShortcutActionCount) ? int(id) - 1 : -1; }

} // namespace vq
