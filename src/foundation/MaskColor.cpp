/*
 * Names mask colours by looking them up in a fixed list of presets. menuTitle() and colorName()
 * both search through presetFor(), and for other colours fall back to a hexadecimal code or a
 * generic name.
 */
#include "foundation/MaskColor.h"

#include "foundation/Localized.h"

namespace vq::foundation {

namespace {

// Needs all three components to be equal; the result points into the static list, or is null when
// no preset matches.
const MaskColorPreset* presetFor(const MaskColor& color)
{
    for (const MaskColorPreset& preset : maskColorPresets()) {
        if (preset.color == color) {
            return &preset;
        }
    }
    return nullptr;
}

} // namespace

const QList<MaskColorPreset>& maskColorPresets()
{
    // Built on the first call, when the preset texts are localised for good. The generic name in
    // colorName() is looked up on each call and so follows a later language change.
    static const QList<MaskColorPreset> presets = [] {
        const auto row = [](const char* title, const char* name, MaskColor color) {
            return MaskColorPreset{localized(QString::fromUtf8(title)), localized(QString::fromUtf8(name)), color};
        };
        return QList<MaskColorPreset>{
            row(textKey("纯黑"), textKey("黑色"), {0, 0, 0}),
            row(textKey("纯白"), textKey("白色"), {255, 255, 255}),
            row(textKey("浅灰"), textKey("浅灰"), {0xD6, 0xDA, 0xE2}),
            row(textKey("深灰"), textKey("深灰"), {0x3A, 0x3E, 0x46}),
            row(textKey("暖白"), textKey("暖白"), {0xF5, 0xF2, 0xEB}),
            row(textKey("红色"), textKey("红色"), {0xE8, 0x36, 0x2C}),
            row(textKey("蓝色"), textKey("蓝色"), {0x2C, 0x6C, 0xF2}),
        };
    }();
    return presets;
}

QString MaskColor::menuTitle() const
{
    if (const MaskColorPreset* preset = presetFor(*this)) {
        return preset->menuTitle;
    }
    // Pads each component to two digits: {10, 0, 255} gives "#0A00FF".
    return QStringLiteral("#%1%2%3")
        .arg(uint(red), 2, 16, QLatin1Char('0'))
        .arg(uint(green), 2, 16, QLatin1Char('0'))
        .arg(uint(blue), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString MaskColor::colorName() const
{
    if (const MaskColorPreset* preset = presetFor(*this)) {
        return preset->colorName;
    }
    return localized(QStringLiteral("纯色"));
}

QString maskStyleName(bool mosaic)
{
    return mosaic ? localized(QStringLiteral("像素马赛克")) : localized(QStringLiteral("黑色遮盖"));
}

} // namespace vq::foundation
