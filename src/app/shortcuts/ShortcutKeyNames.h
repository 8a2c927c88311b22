#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace vq::app {

// The keys that can be bound, by stored key code, with the label shown for each in the current
// interface language. Main thread.
const QHash<quint16, QString>& shortcutKeyNames();
// F1 to F16: the only keys that may be bound without Ctrl, Alt or Super.
const QSet<quint16>& modifierFreeShortcutKeys();

} // namespace vq::app
