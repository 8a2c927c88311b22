/*
 * Turns a Qt colour into packed 8-bit sRGB channels and writes those as HEX, RGB or HSL text. The
 * strings are built from the packed channels, so they show the rounded 8-bit colour and not the
 * original components. Opaque colours get the short forms without alpha.
 */
#include "inspection/SampleColor.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace vq::inspection {

namespace {

QString hex2(int v)
{
    // Padded to two digits, so 10 gives "0A" and the channels keep their places in the string.
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

struct HSL {
    int h, s, l;
};

// The hue comes from the largest channel. For 10, 132, 255 blue is largest: (10 - 132) / 245 + 4 =
// 3.502, times 60 is 210; lightness is 0.52 and saturation 1, giving 210, 100, 52. A grey has d =
// 0 and keeps hue and saturation at 0, which also avoids dividing by zero.
HSL toHSL(int r8, int g8, int b8)
{
    const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2.0;
    double h = 0, s = 0;
    const double d = mx - mn;
    if (d > 0) {
        s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
        if (mx == r) {
            // Adding 6 keeps the hue from going negative when blue exceeds green.
            h = (g - b) / d + (g < b ? 6 : 0);
        } else if (mx == g) {
            h = (b - r) / d + 2;
        } else {
            h = (r - g) / d + 4;
        }
        h *= 60;
    }
    // Rounding can reach 360: 255, 0, 1 gives 359.76, which becomes 360 and wraps to 0.
    return {int(std::lround(h)) % 360, int(std::lround(s * 100)), int(std::lround(l * 100))};
}

int channel(float c)
{
    // Not negative and not NaN: clamped to 1 and scaled; anything else is 0.
    return c >= 0 ? int(std::lround(std::min(double(c), 1.0) * 255)) : 0;
}

} // namespace

std::optional<SampleColor> SampleColor::fromColor(const QColor& colour)
{
    if (!colour.isValid()) {
        return std::nullopt;
    }
    // Extended colours keep their own components here, and channel does the clamping.
    const QColor srgb = colour.spec() == QColor::ExtendedRgb ? colour : colour.toRgb();
    if (!srgb.isValid()) {
        return std::nullopt;
    }
    return fromRGBA(channel(srgb.redF()), channel(srgb.greenF()), channel(srgb.blueF()), channel(srgb.alphaF()));
}

QString SampleColor::hexString() const
{
    QString text = QLatin1Char('#') + hex2(red()) + hex2(green()) + hex2(blue());
    if (alpha() < 255) {
        text += hex2(alpha());
    }
    return text;
}

QString SampleColor::rgbString() const
{
    if (alpha() == 255) {
        return QStringLiteral("rgb(%1, %2, %3)").arg(red()).arg(green()).arg(blue());
    }
    // Two decimals round the alpha, so 254 of 255 is written as 1.00.
    return QString::asprintf("rgba(%d, %d, %d, %.2f)", red(), green(), blue(), alpha() / 255.0);
}

QString SampleColor::hslString() const
{
    const HSL c = toHSL(red(), green(), blue());
    if (alpha() == 255) {
        // arg leaves a percent sign alone when no digit follows it; asprintf below needs it
        // doubled.
        return QStringLiteral("hsl(%1, %2%, %3%)").arg(c.h).arg(c.s).arg(c.l);
    }
    return QString::asprintf("hsla(%d, %d%%, %d%%, %.2f)", c.h, c.s, c.l, alpha() / 255.0);
}

std::optional<ColorCopyFormat> colorCopyFormat(int raw)
{
    if (raw < 0 || raw > 2) {
        return std::nullopt;
    }
    return static_cast<ColorCopyFormat>(raw);
}

ColorCopyFormat nextColorFormat(ColorCopyFormat format)
{
    switch (format) {
    case ColorCopyFormat::hex:
        return ColorCopyFormat::rgb;
    case ColorCopyFormat::rgb:
        return ColorCopyFormat::hsl;
    case ColorCopyFormat::hsl:
        return ColorCopyFormat::hex;
    }
    // Reached only by a value outside the three formats, which colorCopyFormat does not let
    // through.
    return ColorCopyFormat::hex;
}

QString colorFormatName(ColorCopyFormat format)
{
    switch (format) {
    case ColorCopyFormat::hex:
        return QStringLiteral("HEX");
    case ColorCopyFormat::rgb:
        return QStringLiteral("RGB");
    case ColorCopyFormat::hsl:
        return QStringLiteral("HSL");
    }
    return QStringLiteral("HEX");
}

QString colorText(const SampleColor& color, ColorCopyFormat format)
{
    switch (format) {
    case ColorCopyFormat::hex:
        return color.hexString();
    case ColorCopyFormat::rgb:
        return color.rgbString();
    case ColorCopyFormat::hsl:
        return color.hslString();
    }
    return color.hexString();
}

} // namespace vq::inspection
