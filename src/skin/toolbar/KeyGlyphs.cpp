/*
 * Swaps key glyphs for key names by plain replacement, so they are converted wherever they stand
 * in the text.
 */
#include "skin/toolbar/KeyGlyphs.h"

namespace vq::skin {

QString withLinuxKeyNames(QString text)
{
    text.replace(QStringLiteral("⌘⇧"), QStringLiteral("Ctrl+Shift+"));
    text.replace(QStringLiteral("⌘"), QStringLiteral("Ctrl+"));
    text.replace(QStringLiteral("⇧"), QStringLiteral("Shift+"));
    return text;
}

} // namespace vq::skin
