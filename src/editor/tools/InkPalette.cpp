/*
 * Holds the fixed ink colours and the choice among them. A custom colour overrides the palette,
 * while index keeps the last palette position underneath it, so cycling can go on from there.
 */
#include "editor/tools/InkPalette.h"

#include "foundation/Localized.h"

namespace vq::editor {

const QList<InkEntry>& inkPalette()
{
    static const QList<InkEntry> palette = {
        {QColor(0xE8, 0x36, 0x2C), foundation::localized(QStringLiteral("红色"))},
        {QColor(0xF7, 0xB5, 0x16), foundation::localized(QStringLiteral("黄色"))},
        {QColor(0x2C, 0x6C, 0xF2), foundation::localized(QStringLiteral("蓝色"))},
        {QColor(0x20, 0xA8, 0x60), foundation::localized(QStringLiteral("绿色"))},
        {QColor(0x1C, 0x1E, 0x22), foundation::localized(QStringLiteral("黑色"))},
    };
    return palette;
}

QColor InkChoice::current() const
{
    if (custom) {
        return *custom;
    }
    const auto& palette = inkPalette();
    // An index out of range is clamped, so 7 gives the last of the five inks.
    return palette[std::clamp<qsizetype>(index, 0, palette.size() - 1)].colour;
}

void InkChoice::cycle()
{
    // Dropped before the step: a custom colour over index 1 moves to index 2, and index 4 wraps to
    // 0.
    custom.reset();
    index = (index + 1) % inkPalette().size();
}

void InkChoice::choose(const QColor& colour, qsizetype paletteIndex, bool isCustom)
{
    if (isCustom) {
        // The index is left alone so that cycle can resume from it.
        custom = colour;
    } else {
        custom.reset();
        index = paletteIndex;
    }
}

} // namespace vq::editor
