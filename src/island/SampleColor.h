#pragma once

#include <QString>
#include <QtGlobal>

namespace vq::island {

// A picked colour packed as r | g << 8 | b << 16 | a << 24 (red in the low byte).
struct SampleColor {
    quint32 value = 0;

    static SampleColor fromRGBA(int r, int g, int b, int a = 255)
    {
        return {quint32(r & 0xFF) | quint32(g & 0xFF) << 8 | quint32(b & 0xFF) << 16 | quint32(a & 0xFF) << 24};
    }
    int red() const { return int(value & 0xFF); }
    int green() const { return int(value >> 8 & 0xFF); }
    int blue() const { return int(value >> 16 & 0xFF); }
    int alpha() const { return int(value >> 24 & 0xFF); }

    // "#RRGGBB", with "AA" appended when not opaque.
    QString hexString() const;
    // "rgb(r, g, b)" or "rgba(r, g, b, 0.50)".
    QString rgbString() const;
    // "hsl(h, s%, l%)" or "hsla(h, s%, l%, 0.50)".
    QString hslString() const;

    bool operator==(const SampleColor&) const = default;
};

// The automatic-scroll speeds of a scrolling capture: 0.5x, 1x, 2x and 4x.
enum class ScrollAutoSpeed : quint8 { half = 0, normal = 1, twice = 2, fourTimes = 3 };
inline constexpr ScrollAutoSpeed kScrollAutoSpeeds[] = {ScrollAutoSpeed::half, ScrollAutoSpeed::normal,
                                                        ScrollAutoSpeed::twice, ScrollAutoSpeed::fourTimes};
QString scrollSpeedLabel(ScrollAutoSpeed speed);

} // namespace vq::island
