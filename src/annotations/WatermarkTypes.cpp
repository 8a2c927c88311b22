/*
 * Gives the watermark's value types their comparisons, text forms and starting values, and holds
 * the preset tables. A draft starts from the mark already applied, or from the stored settings
 * when there is none. The tables are built on first use and returned by reference, so callers
 * share one list in one order. Preset names are keys, translated each time title() is called.
 */
#include "annotations/WatermarkTypes.h"

#include "annotations/WatermarkSettings.h"
#include "foundation/HexColor.h"
#include "foundation/Localized.h"

#include <cmath>

namespace vq::annotations {

QString WatermarkColor::displayName() const
{
    // Matching is on exact bytes: 12 14 18 gives the title of "纯黑", while 12 14 19 gives
    // "#121419".
    for (const auto& preset : watermarkColorPresets()) {
        if (preset.value == *this) {
            return preset.title();
        }
    }
    return hexString();
}

QString WatermarkColor::hexString() const
{
    return foundation::hexRGBString(color());
}

std::optional<WatermarkColor> WatermarkColor::fromHex(const QString& text)
{
    const auto colour = foundation::colorFromHexString(text);
    if (!colour) {
        return std::nullopt;
    }
    // QColor's channels run from 0 to 255, so the casts lose nothing; an alpha value would be
    // dropped.
    return WatermarkColor{quint8(colour->red()), quint8(colour->green()), quint8(colour->blue())};
}

bool WatermarkContent::operator==(const WatermarkContent& other) const
{
    // The cache key is shared by copies of one QImage until one of them is modified, so no pixels
    // are compared. The same logo decoded twice counts as different. Two missing logos are equal.
    const bool sameLogo = hasLogo() == other.hasLogo() && (!hasLogo() || logo.cacheKey() == other.logo.cacheKey());
    // The tolerance makes equality non-transitive: 1.0 equals 1.0008 and 1.0008 equals 1.0016, yet
    // 1.0 and 1.0016 differ.
    return sameLogo && text == other.text && color == other.color && std::abs(scale - other.scale) < 0.001;
}

QString watermarkPositionName(WatermarkPosition position)
{
    switch (position) {
    case WatermarkPosition::topLeft:
        return QStringLiteral("topLeft");
    case WatermarkPosition::topRight:
        return QStringLiteral("topRight");
    case WatermarkPosition::bottomLeft:
        return QStringLiteral("bottomLeft");
    case WatermarkPosition::bottomRight:
        return QStringLiteral("bottomRight");
    case WatermarkPosition::center:
        return QStringLiteral("center");
    case WatermarkPosition::tiled:
        return QStringLiteral("tiled");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::optional<WatermarkPosition> watermarkPositionFromName(const QString& name)
{
    // Searches through watermarkPositionName, so the two directions cannot drift apart. The
    // comparison is case-sensitive, and an unknown name gives no position.
    for (WatermarkPosition position : allWatermarkPositions) {
        if (watermarkPositionName(position) == name) {
            return position;
        }
    }
    return std::nullopt;
}

bool isCornerPosition(WatermarkPosition position)
{
    return position == WatermarkPosition::topLeft || position == WatermarkPosition::topRight
        || position == WatermarkPosition::bottomLeft || position == WatermarkPosition::bottomRight;
}

bool WatermarkMark::operator==(const WatermarkMark& other) const
{
    // Margins are compared exactly, unlike the scale. An unset vertical margin differs from a set
    // one even where both give the same layout: 0.04 with none is not equal to 0.04 with 0.04. The
    // has_value comparison must come before the dereference, so that both sides hold a value by
    // then.
    return content == other.content && position == other.position && marginRatio == other.marginRatio
        && marginYRatio.has_value() == other.marginYRatio.has_value()
        && (!marginYRatio || *marginYRatio == *other.marginYRatio);
}

WatermarkDraft::WatermarkDraft(const std::optional<WatermarkMark>& existing) : initial(existing), mark(existing)
{
    if (existing) {
        content = existing->content;
        marginRatio = existing->marginRatio;
    } else {
        content = loadWatermarkContentFromDefaults();
        marginRatio = skin::watermarkMarginSetting();
    }
    // Stays after both branches because it copies whichever horizontal margin they settled on.
    marginYRatio = marginRatio;
}

template <class T>
QString WatermarkPreset<T>::title() const
{
    return foundation::localized(name);
}
// title() is defined here and not in the header, so other sources can link only to the types
// instantiated below its definition. A preset of a further type needs its own line here.
template struct WatermarkPreset<WatermarkColor>;
template struct WatermarkPreset<double>;

const QList<WatermarkPreset<WatermarkColor>>& watermarkColorPresets()
{
    // Order matters twice: the menus show it, and displayName() takes the first match.
    static const QList<WatermarkPreset<WatermarkColor>> presets{
        {QStringLiteral("石墨灰"), kDefaultWatermarkColor}, {QStringLiteral("纯白"), {0xFF, 0xFF, 0xFF}},
        {QStringLiteral("纯黑"), {0x12, 0x14, 0x18}},       {QStringLiteral("红色"), {0xE8, 0x36, 0x2C}},
        {QStringLiteral("蓝色"), {0x2C, 0x6C, 0xF2}},       {QStringLiteral("浅灰"), {0xAA, 0xB2, 0xBE}},
    };
    return presets;
}

const QList<WatermarkPreset<double>>& watermarkSizePresets()
{
    static const QList<WatermarkPreset<double>> presets{
        {QStringLiteral("小号"), 0.75}, {QStringLiteral("标准"), 1.0}, {QStringLiteral("大号"), 2.0},
        {QStringLiteral("超大"), 4.0},  {QStringLiteral("巨幅"), 8.0},
    };
    return presets;
}

const QList<WatermarkPreset<double>>& watermarkMarginPresets()
{
    // Fractions of the image's shorter side: on a 1920 by 1080 image, 0.04 is 43.2 pixels.
    static const QList<WatermarkPreset<double>> presets{
        {QStringLiteral("紧贴"), 0.02}, {QStringLiteral("标准"), 0.04}, {QStringLiteral("适中"), 0.06},
        {QStringLiteral("宽松"), 0.09}, {QStringLiteral("宽裕"), 0.14},
    };
    return presets;
}

} // namespace vq::annotations
