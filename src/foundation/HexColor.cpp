#include "foundation/HexColor.h"

#include <cmath>

namespace vq::foundation {

namespace {

int hexByte(double component)
{
    if (!(component < 1.0)) {
        return component >= 1.0 ? 255 : 0; // NaN counts as 0
    }
    return int(std::lround(std::max(component, 0.0) * 255.0));
}

// sRGB components; extended colours keep their values beyond 0...1 (for the clamping rules),
// others use the 16-bit components (the extended form holds only half floats).
QColor srgb(const QColor& colour)
{
    return colour.spec() == QColor::ExtendedRgb ? colour : colour.toRgb();
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QString hexRGBString(const QColor& colour)
{
    if (!colour.isValid()) {
        return QStringLiteral("#FFFFFF");
    }
    const QColor rgb = srgb(colour);
    return QStringLiteral("#%1%2%3")
        .arg(hexByte(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(hexByte(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(hexByte(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<QColor> colorFromHexString(const QString& text)
{
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('#'));
    // Digits only: a number parser would also take a sign or a "0x" prefix.
    if (digits.size() != 6 || !std::all_of(digits.cbegin(), digits.cend(), isHexDigit)) {
        return std::nullopt;
    }
    const uint value = digits.toUInt(nullptr, 16);
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

bool isDarkColor(const QColor& colour)
{
    if (!colour.isValid()) {
        return false;
    }
    const QColor rgb = srgb(colour);
    return 0.2126 * rgb.redF() + 0.7152 * rgb.greenF() + 0.0722 * rgb.blueF() < 0.34;
}

} // namespace vq::foundation
