#pragma once

#include "platform/Setting.h"

#include <QColor>
#include <QString>

#include <optional>

namespace vq::skin {

// The border and background colour of stitched images: red, green, blue, alpha bytes; all
// zero is transparent. Stored as text ("transparent" or six hexadecimal digits).
struct StitchBackgroundColor {
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    quint8 alpha = 0;

    bool operator==(const StitchBackgroundColor&) const = default;

    static StitchBackgroundColor transparent() { return {}; }
    static StitchBackgroundColor white() { return {255, 255, 255, 255}; }

    // "transparent" in any case, or "RRGGBB" with or without "#"; surrounding white space is
    // ignored. Anything else gives nullopt.
    static std::optional<StitchBackgroundColor> parse(const QString& text);

    // Qt::transparent for alpha 0, else the sRGB colour.
    QColor color() const;
};

inline const platform::Setting<QString> kStitchBackgroundColorSetting{"vorQuell.stitchBgColor", QString()};

// The stored colour; white when nothing is stored or the text does not parse.
StitchBackgroundColor storedStitchBackgroundColor();

} // namespace vq::skin
