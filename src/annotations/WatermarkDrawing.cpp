/*
 * Sizes, places and paints a watermark, a logo or one line of text, on an image of W by H pixels.
 * watermarkMarkSize derives the size from the image, watermarkMarkRect puts it at the mark's
 * position, and drawWatermark paints it there once or repeats it, turned, at the centres from
 * watermarkTileCentres. Text passes through textStamp, which fits a font to the rectangle it is
 * given, and logos through logoForRect, which shrinks them before they are drawn. No state is kept
 * between calls.
 */
#include "annotations/WatermarkDrawing.h"

#include "annotations/ImagePixels.h"

#include "skin/Fonts.h"
#include "skin/StyledText.h"
#include "skin/TruncatedLine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vq::annotations {

namespace {

// Counted in graphemes, as firstCharacters does, not in UTF-16 units.
constexpr int kMaximumCharacters = 80;

QFont markFont(double points)
{
    return skin::interfaceFont(points, QFont::DemiBold);
}

double textWidth(const QString& text, const QFont& font)
{
    return skin::typographicWidth(skin::StyledText(text, font, Qt::black));
}

// A copy of the logo at the pixel size it will cover, made with a smooth (area-averaging)
// reduction: the raster engine's bilinear sampling alone would alias a large downscale.
QImage logoForRect(const QImage& logo, const QRectF& rect, const QTransform& transform)
{
    // The square root of the determinant is the mean scale of the transform and is unaffected by
    // rotation: doubling both axes gives 4, hence 2, and a 100 by 50 rect needs 200 by 100 pixels.
    const double deviceScale = std::sqrt(std::abs(transform.determinant()));
    const QSize target(std::max(1, int(std::ceil(rect.width() * deviceScale))),
                       std::max(1, int(std::ceil(rect.height() * deviceScale))));
    // If either side would not shrink, the logo is used as it is and the painter does the scaling.
    if (target.width() >= logo.width() || target.height() >= logo.height()) {
        return logo;
    }
    return logo.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A text mark laid out for its rect: the line cut to the rect's width, and where it starts so
// that its ink is centred in the rect.
struct TextStamp {
    skin::StyledText line;
    QPointF origin;
};

// Fits the text to rect in two steps: the font is shrunk first, down to 7 at the least, and
// whatever is still too wide is truncated. Empty rects, empty text and text without visible ink
// give nothing to draw.
std::optional<TextStamp> textStamp(const WatermarkMark& mark, const QRectF& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0) {
        return std::nullopt;
    }
    const QString text = firstCharacters(mark.content.text, kMaximumCharacters);
    const double size0 = std::max(rect.height() / 1.5, 7.0);
    const double measured = textWidth(text, markFont(size0));
    QFont font = markFont(size0);
    if (measured > 0 && measured > rect.width()) {
        // For size0 20, a measured width of 180 and a rect 100 wide, 20 * 100 / 180 is cut to
        // 11.1, and the whole size below it, 11, is used.
        const double size = std::max(std::floor(size0 * rect.width() / measured * 10) / 10, 7.0);
        // Fonts have whole pixel sizes: round down so the shrunk text still fits.
        font = markFont(std::max(std::floor(size), 7.0));
    }
    const skin::StyledText styled(text, font, mark.content.color.color());
    if (styled.isEmpty()) {
        return std::nullopt;
    }
    std::optional<skin::StyledText> line = skin::truncatedLine(styled, rect.width());
    if (!line) {
        return std::nullopt;
    }
    const QRectF bounds = skin::glyphBounds(*line);
    if (bounds.isEmpty()) {
        return std::nullopt;
    }
    // Centred by the glyphs' ink and not by the line's box: with the ink's centre at (40, -5) and
    // the rect's at (0, 0), the line starts at (-40, 5).
    const QPointF origin(rect.center().x() - bounds.center().x(), rect.center().y() - bounds.center().y());
    return TextStamp{std::move(*line), origin};
}

void drawMark(QPainter& painter, const WatermarkMark& mark, const QImage& logo, const QRectF& rect, double opacity)
{
    painter.save();
    // setOpacity replaces the painter's current opacity instead of multiplying it; restore brings
    // the old one back.
    painter.setOpacity(opacity);
    if (mark.content.hasLogo()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(rect, logo);
    } else if (const std::optional<TextStamp> stamp = textStamp(mark, rect)) {
        painter.setClipRect(rect, Qt::IntersectClip);
        skin::drawLine(painter, stamp->line, stamp->origin);
    }
    painter.restore();
}

} // namespace

QString firstCharacters(const QString& text, int count)
{
    // A grapheme takes at least one UTF-16 unit, so a text this short cannot exceed count and
    // needs no scan.
    if (text.size() <= count) {
        return text;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    while (taken < count && finder.toNextBoundary() >= 0) {
        ++taken;
    }
    // The cut falls on a grapheme boundary, so surrogate pairs and combining marks are not split.
    // Running out of boundaries early means the whole text fits.
    return taken < count ? text : text.left(finder.position());
}

QList<QPointF> watermarkTileCentres(QSizeF markSize, double W, double H)
{
    // Steps grow with the mark but have a floor tied to the image, which limits the number of
    // tiles for tiny marks: a 100 by 20 mark on 1000 by 500 gives steps of 220 and 60.
    const double stepX = std::max(2.2 * markSize.width(), W / 20);
    const double stepY = std::max(3 * markSize.height(), std::min(W, H) / 20);
    QList<QPointF> centres;
    // A step of zero would keep the loops below from ever ending.
    if (!(stepX > 0) || !(stepY > 0)) {
        return centres;
    }
    int row = 0;
    // The grid begins one step outside the image and runs past its far edges, so that tiles
    // centred outside still show the parts that reach in. Odd rows start half a step later, which
    // staggers the columns.
    for (double y = -stepY; y < H + stepY; y += stepY, ++row) {
        for (double x = (row % 2 == 0) ? -stepX : -stepX / 2; x < W + stepX; x += stepX) {
            centres.append(QPointF(x, y));
        }
    }
    return centres;
}

QSizeF watermarkMarkSize(const WatermarkMark& mark, double W, double H)
{
    // 8% of the shorter side, kept within 8 to 512: an image of 1000 by 500 gives 40.
    const double base = std::clamp(std::min(W, H) * 0.08, 8.0, 512.0);
    const double scale = mark.content.scale;
    const double S = base * scale;
    if (mark.content.hasLogo()) {
        const double iw = mark.content.logo.width();
        const double ih = mark.content.logo.height();
        const double boxW = scale > 1 ? std::max(W * std::min(0.55 * scale, 0.96), 1.0) : std::max(0.55 * W, 1.0);
        const double boxH = scale > 1 ? std::max(H * std::min(0.45 * scale, 0.94), 1.0) : std::max(0.55 * H, 1.0);
        // The tightest of four limits wins, and the aspect ratio is kept. A 400 by 100 logo at
        // scale 1 on 1000 by 500 has S = 40, so the limits are 0.4, 0.26, 1.375 and 2.75, and the
        // mark becomes 104 by 26.
        const double f = std::min({S / ih, 2.6 * S / iw, boxW / iw, boxH / ih});
        return {std::max(iw * f, 1.0), std::max(ih * f, 1.0)};
    }
    const double boxW = scale > 1 ? std::max(0.96 * W, 1.0) : std::max(0.55 * W, 1.0);
    const double boxH = scale > 1 ? std::max(0.9 * H, 1.0) : std::max(0.4 * H, 1.0);
    const QFont font = markFont(std::max(0.46 * S, 7.0));
    const QString text = firstCharacters(mark.content.text, kMaximumCharacters);
    const QSizeF m(std::max(std::ceil(textWidth(text, font)) + 4, 1.0),
                   std::max(std::ceil(QFontMetricsF(font).lineSpacing()) + 4, 1.0));
    if (m.width() <= boxW && m.height() <= boxH) {
        return m;
    }
    // At least one side is over its limit here, so f is below 1 and the box shrinks in proportion.
    // The font chosen above serves only for measuring; textStamp picks its own from the final
    // rect.
    const double f = std::min(boxW / m.width(), boxH / m.height());
    return {std::max(m.width() * f, 1.0), std::max(m.height() * f, 1.0)};
}

QRectF watermarkMarkRect(const WatermarkMark& mark, double W, double H)
{
    return watermarkMarkRect(mark, watermarkMarkSize(mark, W, H), W, H);
}

QRectF watermarkMarkRect(const WatermarkMark& mark, QSizeF size, double W, double H)
{
    const double w = size.width();
    const double h = size.height();
    // NaN is caught first because clamp would pass it through; other ratios are held to 0.005 to
    // 0.25.
    const auto clampRatio = [](double r) { return std::isnan(r) ? 0.005 : std::clamp(r, 0.005, 0.25); };
    const double rx = clampRatio(mark.marginRatio);
    const double ry = clampRatio(mark.marginYRatio.value_or(mark.marginRatio));
    const double shorter = std::min(W, H);
    // Both margins are taken from the shorter side, so equal ratios give equal distances on a wide
    // image: 0.05 on 1000 by 500 is 25 pixels each way.
    const double mx = std::max(rx * shorter, 4.0);
    const double my = std::max(ry * shorter, 4.0);
    const QPointF half((W - w) / 2, (H - h) / 2);
    // A margin is never more than the gap that would centre the mark: with only 10 pixels to
    // spare, a margin of 25 becomes 5. A mark larger than the image has a negative gap, and the
    // corner positions then start at 0.
    const QPointF near(std::min(std::max(half.x(), 0.0), mx), std::min(std::max(half.y(), 0.0), my));
    const QPointF far(std::max(near.x(), W - w - near.x()), std::max(near.y(), H - h - near.y()));
    QPointF origin;
    switch (mark.position) {
    case WatermarkPosition::topLeft:
        origin = near;
        break;
    case WatermarkPosition::topRight:
        origin = QPointF(far.x(), near.y());
        break;
    case WatermarkPosition::bottomLeft:
        origin = QPointF(near.x(), far.y());
        break;
    case WatermarkPosition::bottomRight:
        origin = far;
        break;
    case WatermarkPosition::center:
    case WatermarkPosition::tiled:
        // Unlike the corners, centring keeps a negative offset, so an oversized mark overhangs
        // both sides equally.
        origin = half;
        break;
    }
    return {origin, size};
}

void drawWatermarkMark(QPainter& painter, const WatermarkMark& mark, const QRectF& rect, double opacity)
{
    // The logo is reduced for the painter's transform at this moment, so that transform must be
    // set before the call.
    const QImage logo =
        mark.content.hasLogo() ? logoForRect(mark.content.logo, rect, painter.worldTransform()) : QImage();
    drawMark(painter, mark, logo, rect, opacity);
}

void drawWatermark(QPainter& painter, const WatermarkMark& mark, double W, double H)
{
    // The negated comparisons also turn away NaN sizes.
    if (!painter.isActive() || !(W > 0) || !(H > 0)) {
        return;
    }
    painter.save();
    paintInImagePixels(painter);
    painter.setClipRect(QRectF(0, 0, W, H), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (mark.position == WatermarkPosition::tiled) {
        const QSizeF size = watermarkMarkSize(mark, W, H);
        const double w = size.width();
        const double h = size.height();
        // Centred on the origin, so that the rotation below turns each tile about its own middle.
        const QRectF cell(-w / 2, -h / 2, w, h);
        QTransform turned = painter.worldTransform();
        turned.rotate(-22.5);
        const QImage logo = mark.content.hasLogo() ? logoForRect(mark.content.logo, cell, turned) : QImage();
        // The text is laid out once for every tile, and drawn without a clip of its own: its
        // line is cut to the cell, and a turned clip would be rasterised anew for each tile.
        const std::optional<TextStamp> stamp = mark.content.hasLogo() ? std::nullopt : textStamp(mark, cell);
        for (const QPointF& centre : watermarkTileCentres(size, W, H)) {
            painter.save();
            // Translating before rotating keeps the centres on the untilted grid; the other order
            // would swing the whole grid about the image's corner.
            painter.translate(centre);
            painter.rotate(-22.5);
            if (mark.content.hasLogo()) {
                drawMark(painter, mark, logo, cell, 0.2);
            } else if (stamp) {
                painter.setOpacity(0.2);
                skin::drawLine(painter, stamp->line, stamp->origin);
            }
            painter.restore();
        }
    } else {
        drawWatermarkMark(painter, mark, watermarkMarkRect(mark, W, H), 0.88);
    }
    painter.restore();
}

} // namespace vq::annotations
