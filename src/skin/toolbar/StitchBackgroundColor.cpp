/*
 * Turns the stored text of the stitching colour into colour bytes and those into a QColor. Reading
 * the setting goes through the same parse as any other text, and a refusal there becomes white, so
 * callers of storedStitchBackgroundColor get a usable colour in every case.
 */
#include "skin/toolbar/StitchBackgroundColor.h"

#include "foundation/StandardDefaults.h"

namespace vq::skin {

std::optional<StitchBackgroundColor> StitchBackgroundColor::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.toLower() == QLatin1String("transparent")) {
        return transparent();
    }
    QString hex = trimmed;
    hex.remove(QLatin1Char('#'));
    if (hex.size() != 6) {
        return std::nullopt;
    }
    // Every character must be a digit: a sign or a space would pass a plain number conversion.
    for (QChar c : hex) {
        const char16_t u = c.unicode();
        const bool hexDigit = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hexDigit) {
            return std::nullopt;
        }
    }
    // The check above leaves six digits, so the conversion cannot fail. Each shift is cut to its
    // low byte: "FF8000" gives 255, then 0xFF80 cut to 128, then 0.
    const uint rgb = hex.toUInt(nullptr, 16);
    return StitchBackgroundColor{quint8(rgb >> 16), quint8(rgb >> 8), quint8(rgb), 255};
}

QColor StitchBackgroundColor::color() const
{
    if (alpha == 0) {
        return Qt::transparent;
    }
    return QColor(red, green, blue, alpha);
}

StitchBackgroundColor storedStitchBackgroundColor()
{
    const QString text = platform::readSetting(foundation::standardDefaults(), kStitchBackgroundColorSetting);
    return StitchBackgroundColor::parse(text).value_or(StitchBackgroundColor::white());
}

} // namespace vq::skin
