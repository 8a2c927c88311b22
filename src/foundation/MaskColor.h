#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace vq::foundation {

// The opaque solid colour of a mask.
struct MaskColor {
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;

    bool operator==(const MaskColor&) const = default;

    // Opaque sRGB.
    QColor color() const { return QColor(red, green, blue); }
    // The title of the first preset with this colour, else "#RRGGBB" in upper-case hexadecimal.
    QString menuTitle() const;
    // The colour name of the first preset with this colour, else the localised "纯色".
    QString colorName() const;
};

struct MaskColorPreset {
    QString menuTitle;
    QString colorName;
    MaskColor color;
};

// The seven presets, localised once at first use; they keep that language for the process.
const QList<MaskColorPreset>& maskColorPresets();

// The name of a mask style: the pixel mosaic, or the solid (black) cover.
QString maskStyleName(bool mosaic);

} // namespace vq::foundation
