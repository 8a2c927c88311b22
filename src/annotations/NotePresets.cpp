/*
 * Holds the built-in size and colour choices in lists that are built on first use and then shared
 * by reference. Names are kept as keys and looked up at each title() call. Colours are compared
 * through their hex text, so the lookups for a name and for the next colour work on the same form.
 */
#include "annotations/NotePresets.h"

#include "foundation/HexColor.h"
#include "foundation/Localized.h"

namespace vq::annotations {

QString NoteFontSizePreset::title() const
{
    return foundation::localized(name);
}

QString NoteTextColorPreset::title() const
{
    return foundation::localized(name);
}

const QList<NoteFontSizePreset>& noteFontSizePresets()
{
    static const QList<NoteFontSizePreset> presets{
        {QStringLiteral("极小"), 0.45}, {QStringLiteral("小"), 0.72},  {QStringLiteral("标准"), 1.0},
        {QStringLiteral("大"), 1.3},    {QStringLiteral("特大"), 1.7}, {QStringLiteral("超大"), 2.2},
    };
    return presets;
}

const QList<NoteTextColorPreset>& noteTextColorPresets()
{
    static const QList<NoteTextColorPreset> presets = [] {
        QList<NoteTextColorPreset> list;
        const std::pair<const char*, const char*> entries[] = {
            {"纯白", "#FFFFFF"},   {"柔黄", "#FFE066"},   {"珊瑚红", "#FF6B6B"},
            {"天空蓝", "#64D2FF"}, {"薄荷绿", "#5CE699"}, {"炭黑", "#1C1E22"},
        };
        // The parse result is dereferenced unchecked, so each hex literal in the table must be one
        // that colorFromHexString accepts.
        for (const auto& [name, hex] : entries) {
            list.append({QString::fromUtf8(name), QString::fromLatin1(hex),
                         *foundation::colorFromHexString(QString::fromLatin1(hex))});
        }
        return list;
    }();
    return presets;
}

QString noteTextColorName(const QColor& colour)
{
    const QString hex = foundation::hexRGBString(colour);
    for (const NoteTextColorPreset& preset : noteTextColorPresets()) {
        // An exact text comparison: the table's hex must be spelt as hexRGBString writes it,
        // letter case included.
        if (preset.hex == hex) {
            return preset.title();
        }
    }
    return hex;
}

QColor nextNoteTextColor(const QColor& current)
{
    const QString hex = foundation::hexRGBString(current);
    const auto& presets = noteTextColorPresets();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (presets[i].hex == hex) {
            // The modulo wraps the end of the list: from index 5 of 6, (5 + 1) % 6 gives index 0.
            return presets[(i + 1) % presets.size()].colour;
        }
    }
    return presets.first().colour;
}

} // namespace vq::annotations
