#pragma once

#include "app/shortcuts/ShortcutBinding.h"

#include <QByteArray>

#include <optional>

namespace vq::platform {
class Preferences;
} // namespace vq::platform

namespace vq::app {

// The preference that holds the bindings: UTF-8 JSON data, an array in action order whose
// entries are null or {"keyCode": n, "modifiers": m}.
inline const QString kShortcutsPreferenceKey = QStringLiteral("vorQuell.globalShortcuts.v1");

QByteArray encodeShortcutBindings(const ShortcutBindings& bindings);
// None when the data is not such an array (a missing member or a value out of range spoils
// the whole document). The list may have any length.
std::optional<ShortcutBindings> decodeShortcutBindings(const QByteArray& data);
// A list stored when there were fewer actions, grown to all of them: each missing action gets
// its default unless an earlier entry already uses that combination.
ShortcutBindings padShortcutBindings(ShortcutBindings bindings);
// The stored bindings, or the defaults when there are none or they are unreadable or invalid.
// Reading never rewrites the stored value.
ShortcutBindings loadShortcutBindings(const platform::Preferences& preferences);

} // namespace vq::app
