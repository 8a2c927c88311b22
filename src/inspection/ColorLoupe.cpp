/*
 * Draws a magnifier lens with a colour panel below it, and computes its scale and its place beside
 * a pointer. setSample stores the colour and pixel grid and requests a repaint; paintEvent then
 * maps the fixed design space onto the widget's current size and hands over to the static draw.
 * The two origin functions use no widget state and differ in their margins and in when they flip.
 */
#include "inspection/ColorLoupe.h"

#include "foundation/Localized.h"
#include "skin/Fonts.h"
#include "skin/RoundedRectPath.h"
#include "skin/SoftShadow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vq::inspection {

namespace {

QColor white(double alpha)
{
    return QColor(255, 255, 255, qRound(255 * alpha));
}

// Leaves its font and pen set on the painter; the outer save and restore in draw undo that.
void text(QPainter& p, const QString& s, QPointF topLeft, const QFont& font, const QColor& colour)
{
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(topLeft, QSizeF(140, 20)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
}

} // namespace

ColorLoupe::ColorLoupe(QWidget* parent) : skin::FlippedView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("pirk-color-loupe"));
    resize(int(kDesignWidth), int(kDesignHeight));
    hide();
}

void ColorLoupe::setSample(const std::optional<SampleColor>& sample, const QImage& grid)
{
    m_sample = sample;
    m_grid = grid;
    update();
}

// Space of 300 x 92 gives min(1, 0.5, 2.03) = 0.5. Zero or negative space gives 0.1, so the frame
// never shrinks to nothing.
double colorLoupeScale(double availableWidth, double availableHeight)
{
    const double s =
        std::min({1.0, availableHeight / ColorLoupe::kDesignHeight, availableWidth / ColorLoupe::kDesignWidth});
    return std::max(0.1, std::isfinite(s) ? s : 0.1);
}

void ColorLoupe::fitSize(double availableWidth, double availableHeight)
{
    m_scale = colorLoupeScale(availableWidth, availableHeight);
    resize(int(std::lround(kDesignWidth * m_scale)), int(std::lround(kDesignHeight * m_scale)));
    update();
}

void ColorLoupe::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Uses the real size, not m_scale, because fitSize rounds to whole pixels: scale 0.3 gives 44
    // x 55, so the factors are about 0.297 and 0.299.
    p.scale(width() / kDesignWidth, height() / kDesignHeight);
    draw(p, m_sample, m_grid);
}

void ColorLoupe::draw(QPainter& p, const std::optional<SampleColor>& sample, const QImage& grid)
{
    if (!sample) {
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF lens(24, 4, 100, 100);
    QPainterPath lensPath;
    lensPath.addEllipse(lens);
    skin::drawSoftShadow(p, lensPath, 5, QPointF(0, 1), QColor(0, 0, 0, qRound(255 * 0.22)));
    p.fillPath(lensPath, Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, qRound(255 * 0.25)), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lensPath);

    const QRectF inner(28, 8, 92, 92);
    // Seven cells across the 92-unit inner circle, about 13.14 each. The image is stretched to the
    // same square, so the lines match its pixels only if it is 7 x 7.
    const double cell = 92.0 / 7.0;
    p.save();
    QPainterPath clip;
    clip.addEllipse(inner);
    p.setClipPath(clip);
    // The 8 x 8 squares of 12 cover 96 units, and the clip trims the overhang. They show wherever
    // the grid image is missing or transparent.
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const int v = qRound(255 * ((i + j) % 2 == 0 ? 0.93 : 0.78));
            p.fillRect(QRectF(28 + 12 * j, 8 + 12 * i, 12, 12), QColor(v, v, v));
        }
    }
    if (!grid.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(inner, grid);
    }
    QPainterPath lines;
    for (int k = 1; k <= 6; ++k) {
        lines.moveTo(28 + k * cell, inner.top());
        lines.lineTo(28 + k * cell, inner.bottom());
        lines.moveTo(inner.left(), 8 + k * cell);
        lines.lineTo(inner.right(), 8 + k * cell);
    }
    p.setPen(QPen(white(0.24), 0.5));
    p.drawPath(lines);
    // Cell 3 of 0 to 6 is the middle one. A white frame around a dark one keeps it visible on both
    // light and dark pixels.
    const QRectF centre(28 + 3 * cell, 8 + 3 * cell, cell, cell);
    p.setPen(QPen(Qt::white, 2.5));
    p.drawRect(centre.adjusted(-1, -1, 1, 1));
    p.setPen(QPen(QColor(0, 0, 0, qRound(255 * 0.9)), 1));
    p.drawRect(centre);
    // Ends the circular clip, which would otherwise cut away the panel drawn next.
    p.restore();

    p.fillPath(skin::continuousRoundedRectPath(QRectF(2, 110, 144, 72), 11), QColor(28, 29, 33, qRound(255 * 0.96)));
    const QPainterPath swatch = skin::continuousRoundedRectPath(QRectF(12, 118, 14, 14), 4);
    // White goes underneath so that a translucent sample mixes with white, not with the dark
    // panel.
    p.fillPath(swatch, Qt::white);
    p.fillPath(swatch, QColor(sample->red(), sample->green(), sample->blue(), sample->alpha()));

    const QFont caption = skin::interfaceFont(10.5, QFont::Medium);
    text(p, QStringLiteral("HEX"), {32, 118}, caption, white(0.68));
    text(p, sample->hexString(), {60, 117}, skin::interfaceFont(12, QFont::DemiBold), Qt::white);
    text(p, QStringLiteral("RGB"), {12, 140}, caption, white(0.68));
    text(p, QStringLiteral("%1, %2, %3").arg(sample->red()).arg(sample->green()).arg(sample->blue()), {42, 139},
         skin::interfaceFont(11.5, QFont::DemiBold), Qt::white);
    const QString space = foundation::localized(QStringLiteral("色彩空间"));
    text(p, space, {12, 161}, caption, white(0.68));
    // A longer translation of the caption pushes the value right instead of under it.
    const double valueX = std::max(68.0, 12 + std::ceil(QFontMetricsF(caption).horizontalAdvance(space)) + 6);
    text(p, QStringLiteral("sRGB"), {valueX, 160}, skin::interfaceFont(11.5, QFont::DemiBold), Qt::white);
    p.restore();
}

QPointF screenLoupeOrigin(QPointF p, QSizeF loupe, QSizeF bounds)
{
    // In y-down terms: below the pointer first, above it near the bottom edge.
    double ox = p.x() + 18;
    if (ox + loupe.width() > bounds.width() - 8) {
        ox = p.x() - 18 - loupe.width();
    }
    double oy = p.y() + 18;
    if (oy + loupe.height() > bounds.height() - 8) {
        oy = p.y() - 18 - loupe.height();
    }
    // The lower limit is applied last, so in a view too small for the loupe its top left corner
    // stays 8 inside and the far side overflows.
    const auto keep = [](double o, double size, double span) {
        const double v = std::min(o, span - size - 8);
        return v >= 8 ? v : 8.0;
    };
    return {keep(ox, loupe.width(), bounds.width()), keep(oy, loupe.height(), bounds.height())};
}

QPointF editorLoupeOrigin(QPointF anchor, QSizeF loupe, const QRectF& area)
{
    double x = anchor.x() + 18;
    double y = anchor.y() + 18;
    // The flip ignores the 4-point margin, which the clamp adds afterwards: with right edge 500,
    // width 148 and anchor 334, x = 352 just fits and is then pulled back to 348.
    if (x + loupe.width() > area.right()) {
        x = anchor.x() - 18 - loupe.width();
    }
    if (y + loupe.height() > area.bottom()) {
        y = anchor.y() - 18 - loupe.height();
    }
    // The inner max keeps the upper bound from falling below the lower one in a small area, which
    // std::clamp does not allow.
    x = std::clamp(x, area.left() + 4, std::max(area.left() + 4, area.right() - loupe.width() - 4));
    y = std::clamp(y, area.top() + 4, std::max(area.top() + 4, area.bottom() - loupe.height() - 4));
    return {x, y};
}

} // namespace vq::inspection
