#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QColor;

namespace vq::inspection {

// A picked colour packed as r | g << 8 | b << 16 | a << 24 (red in the low byte), straight
// (not premultiplied) sRGB channels. A fully transparent pixel is the value 0, a valid colour.
struct SampleColor {
    quint32 value = 0;

    static SampleColor fromRGBA(int r, int g, int b, int a = 255)
    {
        return {quint32(r & 0xFF) | quint32(g & 0xFF) << 8 | quint32(b & 0xFF) << 16 | quint32(a & 0xFF) << 24};
    }
    // The colour in sRGB, each component clamped to 0...1 (extended-range values, a NaN as 0);
    // none for a colour that has no sRGB form.
    static std::optional<SampleColor> fromColor(const QColor& colour);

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

// The text forms a colour is copied in, in their cycling order.
enum class ColorCopyFormat : quint8 { hex = 0, rgb = 1, hsl = 2 };
// 0, 1 and 2 only.
std::optional<ColorCopyFormat> colorCopyFormat(int raw);
// HEX, then RGB, then HSL, then HEX again.
ColorCopyFormat nextColorFormat(ColorCopyFormat format);
// "HEX", "RGB", "HSL".
QString colorFormatName(ColorCopyFormat format);
QString colorText(const SampleColor& color, ColorCopyFormat format);

} // namespace vq::inspection
