#pragma once

#include <QString>

namespace vq::skin {

// A text that names keys with the Command and Shift glyphs, as Linux users read them:
// "⌘⇧Z" becomes "Ctrl+Shift+Z", "⌘Z" becomes "Ctrl+Z".
QString withLinuxKeyNames(QString text);

} // namespace vq::skin
