#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>

namespace vq::annotations {

// The text colour of a watermark: three sRGB bytes.
struct WatermarkColor {
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;

    bool operator==(const WatermarkColor&) const = default;

    // The opaque sRGB colour.
    QColor color() const { return QColor(red, green, blue); }
    // The title of the first colour preset with these bytes, else "#RRGGBB".
    QString displayName() const;
    // "#RRGGBB", upper case: the form "wmColor" is stored in.
    QString hexString() const;
    // Six hexadecimal digits RRGGBB, with white space around and number signs ignored.
    static std::optional<WatermarkColor> fromHex(const QString& text);
};

// What a watermark shows: a logo, or else a line of text in a colour, at a size factor.
struct WatermarkContent {
    QImage logo; // null: no logo; otherwise the mark is the logo and the text is not drawn
    QString text; // only its first 80 characters are measured or drawn
    WatermarkColor color;
    double scale = 1.0;

    bool hasLogo() const { return !logo.isNull(); }
    // Equal logos are the same image (not merely equal pixels); scales within 0.001.
    bool operator==(const WatermarkContent& other) const;
};

enum class WatermarkPosition : quint8 { topLeft = 0, topRight, bottomLeft, bottomRight, center, tiled };

// Every position, in order.
inline constexpr std::array<WatermarkPosition, 6> allWatermarkPositions{
    WatermarkPosition::topLeft,     WatermarkPosition::topRight, WatermarkPosition::bottomLeft,
    WatermarkPosition::bottomRight, WatermarkPosition::center,   WatermarkPosition::tiled,
};
// "topLeft", "topRight", "bottomLeft", "bottomRight", "center", "tiled".
QString watermarkPositionName(WatermarkPosition position);
std::optional<WatermarkPosition> watermarkPositionFromName(const QString& name);
bool isCornerPosition(WatermarkPosition position);

// A placed watermark. Corner margins are fractions of the image's shorter side; without a
// vertical one the horizontal one serves both axes.
struct WatermarkMark {
    WatermarkContent content;
    WatermarkPosition position = WatermarkPosition::bottomRight;
    double marginRatio = 0.04;
    std::optional<double> marginYRatio;

    bool operator==(const WatermarkMark& other) const;
};

// The state of one run of the editor's watermark mode, shared by the mode's operations.
class WatermarkDraft {
public:
    // A draft from the mark already applied, if any: its content and horizontal margin for both
    // axes; without one, the content and margin from the settings.
    explicit WatermarkDraft(const std::optional<WatermarkMark>& existing);

    std::optional<WatermarkMark> initial;
    std::optional<WatermarkMark> mark;
    WatermarkContent content;
    double marginRatio = 0.04;
    double marginYRatio = 0.04;
    std::optional<QPointF> gestureStart;
    bool didDrag = false;
    bool draggingCornerMargin = false;
    double dragStartMargin = 0.04;
    std::optional<double> lastCornerDetent;
};

// A preset of the watermark menus: its name (the key of its interface text) and its value.
template <class T>
struct WatermarkPreset {
    QString name;
    T value;
    QString title() const;
};

// Menu order. Colours: "石墨灰" (#4C535E, the default) first.
const QList<WatermarkPreset<WatermarkColor>>& watermarkColorPresets();
// "小号" 0.75, "标准" 1, "大号" 2, "超大" 4, "巨幅" 8.
const QList<WatermarkPreset<double>>& watermarkSizePresets();
// "紧贴" 0.02, "标准" 0.04, "适中" 0.06, "宽松" 0.09, "宽裕" 0.14.
const QList<WatermarkPreset<double>>& watermarkMarginPresets();

inline constexpr WatermarkColor kDefaultWatermarkColor{0x4C, 0x53, 0x5E};

} // namespace vq::annotations
