#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace vq::foundation {

// "#" and six upper-case hexadecimal digits of the colour's sRGB red, green and blue; components
// at or above 1 give FF, negative ones 00. An invalid colour gives "#FFFFFF".
QString hexRGBString(const QColor& colour);

// The opaque sRGB colour spelled by six hexadecimal digits, with white space around them and any
// number signs ignored ("  #ffe066\n" is accepted). Anything but exactly six hex digits gives none.
std::optional<QColor> colorFromHexString(const QString& text);

// Whether a colour is dark enough to need a light backing: its luminance, computed on the stored
// (gamma-encoded) sRGB components, is below 0.34. An invalid colour is not dark.
bool isDarkColor(const QColor& colour);

} // namespace vq::foundation
