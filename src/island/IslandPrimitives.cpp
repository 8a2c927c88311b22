/*
 * Draws the pieces that island contents are built from: outlines, text lines, symbols, buttons,
 * chips, level bars, swatches and marks. The drawing context supplies the painter, the scale, the
 * theme and the hover and press state. Text passes through drawTextLine, which also counts the
 * lines that did not fit. Parts that move with time are closures handed to the context's live call
 * with the rectangle they occupy, and they read the phase or level from the context they are
 * given. Functions that change the painter's pen, brush, clip, font or opacity restore it before
 * they return.
 */
#include "island/IslandPrimitives.h"

#include "skin/AngledGradient.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/StrokeOutline.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::island {

namespace {

constexpr auto kSemibold = QFont::DemiBold;
constexpr auto kMedium = QFont::Medium;

// Symbols are square; a symbol of point size P is drawn in a box 1.2 P wide, the size of the
// glyphs beside it.
constexpr double kSymbolBoxPerPoint = 1.2;

QColor ink(double alpha = 1)
{
    return hexColor(0x26303E, alpha);
}

QColor slate(double alpha)
{
    return hexColor(0x374252, alpha);
}

QColor white(double alpha)
{
    return foundation::withAlpha(Qt::white, alpha);
}

// Pressed wins over hovered.
double pick(bool pressed, bool hovered, double p, double h, double n)
{
    return pressed ? p : hovered ? h : n;
}

// The gradient is laid over rect and not over the clip's own bounds, so a colour keeps its place
// whatever part of rect the clip uncovers. When the clip reaches beyond rect, the slower path is
// needed, because it leaves everything outside rect unpainted.
void fillGradientClipped(QPainter& p, const QPainterPath& clip, const QRectF& rect, double angle,
                         const QGradientStops& stops)
{
    if (rect.contains(clip.boundingRect())) {
        p.fillPath(clip, skin::angledGradient(rect, angle, stops)); // the same pixels, without a clip to rasterise
        return;
    }
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    fillAngledGradient(p, rect, angle, stops);
    p.restore();
}

} // namespace

// The bottom corners are rounded inwards by r, while the top corners flare outwards by s, so the
// path is wider than rect by s on either side. The top edge lies at y 0 whatever rect.top() is, so
// rect has to begin there.
QPainterPath islandSilhouettePath(const QRectF& rect, double s0, double c0)
{
    const double h = rect.height();
    // The flare and the corner share the height. With width 220, height 44, s0 10 and c0 22, r is
    // 22 and s is 10. At height 12 the corner shrinks to its floor of 4 and the flare gets the 8
    // that remain, so the two curves still meet without overlapping.
    const double r = std::min({std::max(h - s0, 4.0), rect.width() / 2, c0});
    const double s = std::min(std::max(h - r, 0.0), s0);
    const double minX = rect.left(), maxX = rect.right(), maxY = rect.bottom();
    QPainterPath path(QPointF(minX - s, 0));
    if (s > 0) {
        path.quadTo(QPointF(minX, 0), QPointF(minX, s));
    } else {
        path.lineTo(minX, 0);
    }
    path.lineTo(minX, maxY - r);
    path.quadTo(QPointF(minX, maxY), QPointF(minX + r, maxY));
    path.lineTo(maxX - r, maxY);
    path.quadTo(QPointF(maxX, maxY), QPointF(maxX, maxY - r));
    path.lineTo(maxX, s);
    if (s > 0) {
        path.quadTo(QPointF(maxX, 0), QPointF(maxX + s, 0));
    }
    path.closeSubpath();
    return path;
}

QPainterPath capsulePath(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return path;
}

void fillCapsule(QPainter& p, const QRectF& rect, const QColor& colour)
{
    p.fillPath(capsulePath(rect), colour);
}

// radius applies to the rectangle after the inset, so callers take the inset off: a capsule 26
// high with an inset of 0.45 passes 12.55.
void strokeInset(QPainter& p, const QRectF& rect, double inset, double radius, const QColor& colour, double width)
{
    QPainterPath path;
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    path.addRoundedRect(r, radius, radius);
    p.save();
    p.setPen(QPen(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

void fillAngledGradient(QPainter& p, const QRectF& rect, double angle, const QGradientStops& stops)
{
    p.fillRect(rect, skin::angledGradient(rect, angle, stops));
}

void drawTextLine(IslandDrawContext& c, const QString& text, const IslandFont& font, const QColor& colour,
                  TextAlign align, const QRectF& rect)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    const QFont f = font.font();
    const QFontMetricsF fm(f);
    QString line = text;
    double w = fm.horizontalAdvance(line);
    if (w > rect.width()) {
        line = fm.elidedText(text, Qt::ElideRight, rect.width());
        // Counted even when not so much as the ellipsis fits and nothing is drawn.
        ++c.truncatedLines;
        if (line.isEmpty()) {
            return;
        }
        // Right and centre alignment need the width of the shortened line, not of the full text.
        w = fm.horizontalAdvance(line);
    }
    const double k = c.scale;
    double x = align == TextAlign::left ? rect.left()
        : align == TextAlign::right     ? rect.right() - w
                                        : rect.center().x() - w / 2;
    // Snaps the start to a device pixel: at scale 2, x 10.3 becomes 20.6, rounds to 21 and gives
    // 10.5.
    x = std::round(x * k) / k;
    // The half point of slack absorbs the snapping above, which moves x by at most that much at
    // scale 1. The line is counted and still drawn.
    if (x < c.body.left() - 0.5 || x + w > c.body.right() + 0.5) {
        ++c.clippedLines;
    }
    // Centres the capitals and not the whole line height: with the centre at 22 and capitals 8
    // high, the baseline falls at 26 and descenders hang below it.
    const double baseline = std::round((rect.center().y() + fm.capHeight() / 2) * k) / k;
    c.p.save();
    c.p.setClipRect(rect, Qt::IntersectClip);
    c.p.setFont(f);
    c.p.setPen(colour);
    c.p.drawText(QPointF(x, baseline), line);
    c.p.restore();
}

void drawDigitsLine(IslandDrawContext& c, const QString& text, const QColor& colour, TextAlign align,
                    const QRectF& rect, double size)
{
    drawTextLine(c, text, IslandFont::monoDigits(size, kSemibold), colour, align, rect);
}

void drawLabel(IslandDrawContext& c, const QString& text, const QColor& colour, bool semibold, TextAlign align,
               const QRectF& rect, double size)
{
    drawTextLine(c, text, IslandFont::system(size, semibold ? kSemibold : QFont::Normal), colour, align, rect);
}

QImage symbol(IslandDrawContext& c, const QString& name, double pointSize, const QColor& colour)
{
    if (name.isEmpty()) {
        return {};
    }
    // The box is rounded to half points, so 10.5 points ask for 12.5 (12.6 before rounding) and
    // 9.5 points for 11.5.
    return c.cache.symbol(name, std::round(pointSize * kSymbolBoxPerPoint * 2) / 2, colour, c.scale);
}

// Measured in points and not in pixels: an image 25 pixels wide with a device pixel ratio of 2
// counts as 12.5.
QSizeF symbolSize(const QImage& image)
{
    return image.isNull() ? QSizeF() : image.deviceIndependentSize();
}

void drawSymbol(IslandDrawContext& c, const QImage& image, QPointF topLeft, double opacity)
{
    if (image.isNull()) {
        return; // a symbol that cannot be made is left out, the rest still draws
    }
    c.p.save();
    // Multiplied into the painter's own opacity so that a fade around the symbol still counts: 0.5
    // outside and 0.8 here give 0.4.
    c.p.setOpacity(c.p.opacity() * opacity);
    c.p.setRenderHint(QPainter::SmoothPixmapTransform);
    c.p.drawImage(QRectF(topLeft, symbolSize(image)), image);
    c.p.restore();
}

// Centred vertically only; x is the symbol's left edge.
double drawSymbolCentredAt(IslandDrawContext& c, const QString& name, double pointSize, const QColor& colour, double x,
                           double centreY, double opacity)
{
    const QImage image = symbol(c, name, pointSize, colour);
    const QSizeF size = symbolSize(image);
    drawSymbol(c, image, QPointF(x, roundPoint(centreY - size.height() / 2)), opacity);
    return size.width();
}

void drawThumbnail(IslandDrawContext& c, const QImage& image, const QRectF& T, double radius, double rimWidth)
{
    const QPainterPath shape = skin::continuousRoundedRectPath(T, radius);
    c.p.save();
    // The fill stands in for a null image and shows through the transparent parts of a real one.
    c.p.fillPath(shape, c.light ? hexColor(0xE6EBF3) : hexColor(0x262A34));
    if (!image.isNull()) {
        c.p.setClipPath(shape, Qt::IntersectClip);
        c.p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Stretched to fill T, so the caller has to give T the picture's proportions.
        c.p.drawImage(T, image);
    }
    c.p.restore();
    // A stroke straddles its path, so the rim is drawn half its width further in and its outer
    // edge meets the shape's. A rim of 1 on radius 6 runs at radius 5.5.
    const double inset = rimWidth / 2;
    c.p.save();
    c.p.setPen(QPen(c.tint(0.2, 0.28), rimWidth));
    c.p.setBrush(Qt::NoBrush);
    c.p.drawPath(skin::continuousRoundedRectPath(T.adjusted(inset, inset, -inset, -inset), radius - inset));
    c.p.restore();
}

void drawDivider(IslandDrawContext& c, double x)
{
    c.p.fillRect(QRectF(x, roundPoint(c.content.center().y() - 7), 1, 14), c.dividerColor());
}

// Finds the left edge of a group centred in the content. With the margin, a group too wide to
// centre keeps 12 points on the left and runs over on the right: 190 wide in a content from 0 to
// 200, it starts at 12 and not at 5.
double groupStart(const IslandDrawContext& c, double width, bool withMargin)
{
    const double x = roundPoint(c.content.center().x() - width / 2);
    return withMargin ? std::max(c.content.left() + 12, x) : x;
}

// onDark describes the surface under the cap and not the theme, since a prominent button is dark
// in the light theme. The height is fixed at 16 and the caller supplies the width.
void drawKeyCap(IslandDrawContext& c, const QString& text, bool onDark, double x, double y, double width)
{
    if (text.isEmpty() || width <= 0) {
        return;
    }
    const QColor fill = onDark ? white(0.19) : foundation::withAlpha(Qt::black, 0.08);
    const QColor stroke = onDark ? white(0.28) : foundation::withAlpha(Qt::black, 0.14);
    const QColor label = onDark ? white(0.95) : foundation::withAlpha(skin::paletteInk(), 0.76);
    const QRectF r(x, y, width, 16);
    c.p.fillPath(skin::continuousRoundedRectPath(r, 4.5), fill);
    c.p.save();
    c.p.setPen(QPen(stroke, 0.75));
    c.p.setBrush(Qt::NoBrush);
    // Inset and radius change together, 4.5 less 0.4, which keeps the outline parallel to the edge
    // of the fill.
    c.p.drawPath(skin::continuousRoundedRectPath(r.adjusted(0.4, 0.4, -0.4, -0.4), 4.1));
    c.p.restore();
    drawTextLine(c, text, IslandFont::system(10, kSemibold), label, TextAlign::center, r);
}

// Measures the icon, title and key hint first, then draws them from a common left edge so that the
// group as a whole is centred. A part that is absent takes its gap with it.
void drawPillButton(IslandDrawContext& c, const IslandButtonID& id, const QString& title, const QString& symbolName,
                    const QRectF& rect, const PillStyle& s)
{
    const double h = rect.height();
    const bool pr = c.isPressed(id), hv = c.isHovered(id);
    QColor fill, content;
    std::optional<QColor> stroke;
    // A prominent button contrasts with the theme, dark on light and light on dark, and has no
    // outline. The others are faint tints that need one.
    if (s.prominent && c.light) {
        fill = pr ? hexColor(0x1A222E) : hv ? hexColor(0x323E4E) : hexColor(0x26303E);
        content = Qt::white;
    } else if (s.prominent) {
        fill = pr ? skin::paletteSilver() : hv ? blended(skin::paletteMist(), Qt::black, 0.06) : skin::paletteMist();
        content = skin::paletteInk();
    } else if (c.light) {
        fill = slate(pick(pr, hv, 0.17, 0.115, 0.065));
        stroke = slate(0.11);
        content = ink(0.88);
    } else {
        fill = white(pick(pr, hv, 0.25, 0.17, 0.11));
        stroke = white(0.16);
        content = white(0.9);
    }
    fillCapsule(c.p, rect, fill);
    if (stroke) {
        strokeInset(c.p, rect, 0.45, std::max(h / 2 - 0.45, 1.0), *stroke, 0.75);
    }
    const QColor symbolColour = s.tint.value_or(content);
    const QImage image = s.recordingGlyph ? QImage() : symbol(c, symbolName, 10.5, symbolColour);
    // A symbol that could not be made reserves no room, so the title is centred as if none had
    // been asked for.
    const double icon = (s.recordingGlyph || !image.isNull()) ? 12 : 0;
    const double tw =
        title.isEmpty() ? 0 : c.sizes.textWidth(title, IslandFont::system(11.5, s.prominent ? kSemibold : kMedium));
    const double gap = tw > 0 && icon > 0 ? 4.5 : 0;
    const double hint = c.sizes.keyHintWidth(s.hint);
    const double hintGap = hint > 0 && icon + tw > 0 ? 5.5 : 0;
    // With an icon, a title 40 wide and a hint of 16, the group is 12 + 4.5 + 40 + 5.5 + 16 = 78
    // wide. Centred on 100 it starts at 61, the title at 77.5 and the hint at 123.
    const double x0 = roundPoint(rect.center().x() - (icon + gap + tw + hintGap + hint) / 2);
    const double midY = rect.center().y();
    if (s.recordingGlyph) {
        // Tint and centre are captured by value, so the closure does not depend on this call's
        // locals.
        const auto glyph = [g = s.tint.value_or(skin::paletteAlertRed()),
                            centre = QPointF(x0 + 6, midY)](IslandDrawContext& gc) {
            const double ph = gc.in.pulsePhase;
            const bool still = gc.in.reducedMotion;
            gc.p.save();
            gc.p.setPen(Qt::NoPen);
            if (!still) {
                gc.p.setBrush(foundation::withAlpha(g, 0.1 + 0.2 * ph));
                const double halo = 7 + 1.8 * ph;
                gc.p.drawEllipse(centre, halo, halo);
            }
            gc.p.setBrush(Qt::NoBrush);
            gc.p.setPen(QPen(foundation::withAlpha(g, still ? 0.82 : 0.52 + 0.42 * ph), 1.2));
            gc.p.drawEllipse(centre, 5.4, 5.4);
            gc.p.setPen(Qt::NoPen);
            gc.p.setBrush(foundation::withAlpha(g, still ? 0.92 : 0.8 + 0.2 * ph));
            const double dot = still ? 2.9 : 2.9 + 0.35 * ph;
            gc.p.drawEllipse(centre, dot, dot);
            gc.p.restore();
        };
        // Under reduced motion the glyph has no halo and constant opacity, so it is drawn directly
        // as part of the still picture.
        if (c.in.reducedMotion) {
            glyph(c);
        } else {
            // The halo is widest at phase 1, 7 + 1.8 = 8.8, which fits the 9 points allowed on
            // each side of the centre.
            c.live(QRectF(x0 + 6 - 9, midY - 9, 18, 18), glyph);
        }
    } else if (!image.isNull()) {
        const QSizeF sz = symbolSize(image);
        drawSymbol(c, image, QPointF(x0 + (12 - sz.width()) / 2, roundPoint(midY - sz.height() / 2)));
    }
    if (tw > 0) {
        // The 4 points beyond the measured width are slack, so that a small difference between
        // measuring and drawing does not shorten the title.
        drawTextLine(c, title, IslandFont::system(11.5, s.prominent ? kSemibold : QFont::Normal), content,
                     TextAlign::left, QRectF(x0 + icon + gap, rect.top(), tw + 4, h));
    }
    if (hint > 0) {
        // Matches the fills chosen above: dark for a prominent button in the light theme and for a
        // plain one in the dark theme.
        const bool darkSurface = (s.prominent && c.light) || (!s.prominent && !c.light);
        drawKeyCap(c, s.hint, darkSurface, roundPoint(x0 + icon + gap + tw + hintGap), roundPoint(midY - 8), hint);
    }
}

void drawModeSegment(IslandDrawContext& c, const IslandButtonID& id, const QString& title, bool selected,
                     const QRectF& rect)
{
    const double h = rect.height();
    const bool pr = c.isPressed(id), hv = c.isHovered(id);
    QColor text;
    if (selected && c.light) {
        fillCapsule(c.p, rect, Qt::white);
        // Half the height left after an inset of 0.4 on both sides, so the ends stay round: a
        // segment 24 high gets 11.6.
        strokeInset(c.p, rect, 0.4, (h - 0.8) / 2, slate(0.12), 0.75);
        text = ink();
    } else if (selected) {
        fillCapsule(c.p, rect, white(0.24));
        text = Qt::white;
    } else {
        // An unselected segment at rest has no fill of its own, so the trough of the switch shows
        // through.
        if (pr || hv) {
            fillCapsule(c.p, rect, c.light ? slate(pr ? 0.13 : 0.07) : white(pr ? 0.16 : 0.11));
        }
        text = c.light ? ink(0.7) : white(0.74);
    }
    drawTextLine(c, title, IslandFont::system(11.5, selected ? kSemibold : QFont::Normal), text, TextAlign::center,
                 rect);
}

void drawModeSwitch(IslandDrawContext& c, const IslandButtonID& left, const IslandButtonID& right, bool rightSelected,
                    const QString& leftTitle, const QString& rightTitle, const QRectF& switchRect,
                    const QRectF& leftRect, const QRectF& rightRect)
{
    // The trough comes first, as the segments are painted over it. Both take their state from
    // rightSelected, so exactly one of them is selected.
    fillCapsule(c.p, switchRect, c.tint(0.08, 0.08));
    drawModeSegment(c, left, leftTitle, !rightSelected, leftRect);
    drawModeSegment(c, right, rightTitle, rightSelected, rightRect);
}

// Computes the four bars of a level meter, each 2 wide and 3.6 from the next. With reduced motion
// and level 0.5, L is 0.70, the second bar's f is 1.0 * 0.70 * 0.8656 = 0.606, and its height is
// about 6.67. Around a centre of 22 its top, 18.67, snaps to 18.5.
std::array<QRectF, 4> liveLevelBars(double level, double phaseOffset, double waveTime, bool reducedMotion, double barsX,
                                    double centreY)
{
    static constexpr double base[4] = {0.58, 1.0, 0.82, 0.54};
    static constexpr double frequency[4] = {5.4, 7.0, 6.1, 4.8};
    static constexpr double phase[4] = {0, 1.25, 2.55, 3.85};
    // A negative or non-finite level is treated as silence. Silence gives 0.24, which the next
    // line lifts to 0.26, and the upper limit of 1 is reached from a level of about 0.83.
    double L = level < 0 || !std::isfinite(level) ? 0.24 : 0.24 + 0.92 * std::clamp(level, 0.0, 1.0);
    L = std::clamp(L, 0.26, 1.0);
    std::array<QRectF, 4> bars;
    for (int i = 0; i < 4; ++i) {
        // Swings between 0.52 and 1. Each bar has its own frequency and phase so that they do not
        // rise together, and phaseOffset sets one meter apart from another.
        const double A = reducedMotion
            ? 0.8656
            : 0.52 + 0.48 * (0.5 + 0.5 * std::sin(waveTime * frequency[i] + phase[i] + phaseOffset));
        const double f = std::clamp(base[i] * L * A, 0.22, 1.0);
        // The floor of 0.22 would give 2.42, so the lower limit of 2.6 decides how short a quiet
        // bar gets.
        const double height = std::clamp(11 * f, 2.6, 11.0);
        const double y = std::round((centreY - height / 2) * 2) / 2;
        bars[size_t(i)] = QRectF(barsX + 3.6 * i, y, 2, height);
    }
    return bars;
}

namespace {

// The live bars in the 13 x 11 box, filled by the on-gradient of a chip.
void drawLiveBars(IslandDrawContext& c, const QRectF& box, LiveLevel level, double phaseOffset, bool onDark)
{
    // The bars span 3 * 3.6 + 2 = 12.8, and half of that, 6.4, centres them in the 13-wide box.
    const double xb = roundPoint(box.center().x() - 6.4);
    const QGradientStops stops = onDark ? QGradientStops{{0, white(0.58)}, {1, white(0.98)}}
                                        : QGradientStops{{0, hexColor(0x5C6676, 0.74)}, {1, hexColor(0x1C222C, 0.96)}};
    c.live(QRectF(xb, box.center().y() - 5.5, 3.6 * 3 + 2, 11), [=, centreY = box.center().y()](IslandDrawContext& bc) {
        // The level is a function called at each drawing, not a number fixed when the chip was
        // laid out. Without one the bars show silence.
        const double value = level ? level(bc.in) : 0;
        for (const QRectF& bar : liveLevelBars(value, phaseOffset, bc.in.waveTime, bc.in.reducedMotion, xb, centreY)) {
            QPainterPath capsule;
            capsule.addRoundedRect(bar, 1, 1);
            // Each bar is its own gradient rectangle, so a short bar runs through the full range
            // of shades too.
            fillGradientClipped(bc.p, capsule, bar, 90, stops);
        }
    });
}

} // namespace

void drawToggleChip(IslandDrawContext& c, const IslandButtonID& id, const QString& title, const QString& onSymbol,
                    const QString& offSymbol, const QRectF& rect, bool on, std::optional<LevelBars> bars)
{
    const double h = rect.height();
    const bool pr = c.isPressed(id), hv = c.isHovered(id);
    const QPainterPath capsule = capsulePath(rect);
    QColor stroke;
    if (on) {
        // The on state is filled with a vertical gradient, while the off state below gets a flat
        // tint and a fainter outline.
        const QGradientStops stops = c.light
            ? QGradientStops{{0, white(pick(pr, hv, 0.86, 0.99, 0.97))}, {1, hexColor(0xF6F6F8, pr ? 0.88 : 0.96)}}
            : QGradientStops{{0, white(pick(pr, hv, 0.31, 0.25, 0.19))}, {1, white(pick(pr, hv, 0.23, 0.17, 0.12))}};
        fillGradientClipped(c.p, capsule, rect, 90, stops);
        stroke = c.light ? slate(hv ? 0.21 : 0.14) : white(hv ? 0.34 : 0.26);
    } else {
        c.p.fillPath(capsule, c.light ? slate(pick(pr, hv, 0.15, 0.1, 0.05)) : white(pick(pr, hv, 0.22, 0.14, 0.07)));
        stroke = c.light ? slate(0.1) : white(0.11);
    }
    strokeInset(c.p, rect, 0.45, std::max(h / 2 - 0.45, 1.0), stroke, 0.75);
    const QColor titleColour = c.light ? ink(on ? 0.96 : 0.58) : white(on ? 0.98 : 0.58);
    const QColor symbolColour = c.light ? (on ? hexColor(0x242C38, 0.92) : hexColor(0x76808E)) : white(on ? 0.94 : 0.4);
    const double tw = c.sizes.textWidth(title, IslandFont::system(11.5, on ? kSemibold : kMedium));
    // 16.5 is the symbol's slot of 12 and a gap of 4.5, kept even when the symbol is missing. The
    // bars add a gap of 5.5 and their 13. A title 40 wide with bars makes 16.5 + 40 + 18.5 = 75.
    const double contentW = 16.5 + tw + (bars ? 5.5 + 13 : 0);
    const double x0 = roundPoint(rect.center().x() - contentW / 2);
    const QImage image = symbol(c, on ? onSymbol : offSymbol, 10.5, symbolColour);
    const QSizeF sz = symbolSize(image);
    drawSymbol(c, image, QPointF(x0 + (12 - sz.width()) / 2, roundPoint(rect.center().y() - sz.height() / 2)));
    drawTextLine(c, title, IslandFont::system(11.5, on ? kSemibold : QFont::Normal), titleColour, TextAlign::left,
                 QRectF(x0 + 16.5, rect.top(), tw + 4, h));
    if (!bars) {
        return;
    }
    const QRectF box(roundPoint(x0 + 16.5 + tw + 5.5), roundPoint(rect.center().y() - 5.5), 13, 11);
    if (on) {
        drawLiveBars(c, box, bars->level, bars->phaseOffset, !c.light);
        return;
    }
    // The same offset as in drawLiveBars, so the flat marks of an off chip stand where the moving
    // bars appear when it is on.
    const double xb = roundPoint(box.center().x() - 6.4);
    for (int i = 0; i < 4; ++i) {
        QPainterPath flat;
        flat.addRoundedRect(QRectF(xb + 3.6 * i, roundPoint(box.center().y() - 1.1), 2, 2.2), 1, 1);
        c.p.fillPath(flat, c.light ? slate(0.24) : white(0.24));
    }
}

// Given to a meter as its LiveLevel, so that the value is taken from the inputs of the frame being
// drawn.
double liveSystemAudioLevel(const IslandDrawInputs& in)
{
    return in.systemAudioLevel;
}

double liveMicrophoneLevel(const IslandDrawInputs& in)
{
    return in.microphoneLevel;
}

// Lays out a slot of 11 for the symbol, a gap of 3 and bars 13 wide, 27 in all. The returned x is
// one point beyond that, for whatever follows: from 10 it gives 38.
double drawSourceMeter(IslandDrawContext& c, const QString& symbolName, bool onDark, LiveLevel level,
                       double phaseOffset, double x, double centreY)
{
    const QImage image = symbol(c, symbolName, 9.5, onDark ? white(0.94) : hexColor(0x242C38, 0.92));
    const QSizeF sz = symbolSize(image);
    drawSymbol(c, image, QPointF(roundPoint(x + (11 - sz.width()) / 2), roundPoint(centreY - sz.height() / 2)));
    drawLiveBars(c, QRectF(roundPoint(x + 14), roundPoint(centreY - 5.5), 13, 11), level, phaseOffset, onDark);
    return x + 28;
}

void drawPulseDot(IslandDrawContext& c, const QColor& colour, bool pulsing, QPointF centre)
{
    const auto dot = [colour, pulsing, centre](IslandDrawContext& dc) {
        const double ph = dc.in.pulsePhase;
        dc.p.save();
        dc.p.setPen(Qt::NoPen);
        if (pulsing) {
            dc.p.setBrush(foundation::withAlpha(colour, 0.1 + 0.2 * ph));
            // At phase 1 the halo's radius is 5.2 + 1.8 = 7, exactly half of the 14-point live
            // rectangle below.
            const double halo = 5.2 + 1.8 * ph;
            dc.p.drawEllipse(centre, halo, halo);
        }
        // A dot that does not pulse keeps one opacity whatever the phase is, so it can be drawn
        // once without a live region.
        dc.p.setBrush(foundation::withAlpha(colour, pulsing ? 0.8 + 0.2 * ph : 0.92));
        dc.p.drawEllipse(centre, 3.6, 3.6);
        dc.p.restore();
    };
    if (pulsing) {
        c.live(QRectF(centre.x() - 7, centre.y() - 7, 14, 14), dot);
    } else {
        dot(c);
    }
}

QColor sampleQColor(const inspection::SampleColor& colour)
{
    return QColor(colour.red(), colour.green(), colour.blue(), colour.alpha());
}

void drawColorSwatch(IslandDrawContext& c, const inspection::SampleColor& colour, QPointF centre, double diameter)
{
    const double r = diameter / 2;
    c.p.save();
    c.p.setBrush(Qt::NoBrush);
    c.p.setPen(QPen(c.light ? slate(0.22) : foundation::withAlpha(Qt::black, 0.45), 0.5));
    // This thin dark ring sets the swatch off from the body. The colour and then the white rim are
    // painted over it, so the order matters.
    c.p.drawEllipse(centre, r + 0.6, r + 0.6);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(sampleQColor(colour));
    c.p.drawEllipse(centre, r, r);
    c.p.setBrush(Qt::NoBrush);
    c.p.setPen(QPen(white(0.94), 1.4));
    c.p.drawEllipse(centre, r, r);
    c.p.restore();
}

void drawProgressRing(IslandDrawContext& c, double progress, QPointF origin)
{
    const QRectF box(origin, QSizeF(18, 18));
    const QRectF ring = box.adjusted(1.2, 1.2, -1.2, -1.2);
    const double radius = std::min(ring.width(), ring.height()) / 2;
    c.p.save();
    c.p.setBrush(Qt::NoBrush);
    c.p.setPen(QPen(c.tint(0.16, 0.18), 1.9));
    c.p.drawEllipse(ring.center(), radius, radius);
    c.p.restore();
    // Infinity and NaN count as no progress, since neither gives a usable angle.
    const double p = std::isfinite(progress) ? progress : 0;
    // At least 3 percent is drawn, 10.8 degrees, so that a start is visible; 0.5 gives 180
    // degrees, and anything from 1 up closes the circle.
    const double sweep = p >= 1 ? 360 : std::max(p, 0.03) * 360;
    QPainterPath arc;
    const QRectF circle(ring.center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    arc.arcMoveTo(circle, 90);
    arc.arcTo(circle, 90, -sweep); // clockwise on screen from twelve o'clock
    // The arc is turned into a filled outline so that a gradient can paint it. At 2.1 it is
    // slightly wider than the track of 1.9 and covers it.
    QPainterPath clip = skin::strokeOutline(arc, 2.1);
    // With winding fill, places where the outline overlaps itself stay filled and do not become
    // holes.
    clip.setFillRule(Qt::WindingFill);
    // Laid over the whole box, so the colours stay in place while the arc grows across them.
    fillGradientClipped(c.p, clip, box, 35, skin::brandGradient(1));
    c.p.save();
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(c.light ? ink(0.88) : white(0.92));
    c.p.drawEllipse(box.center(), 2, 2);
    c.p.restore();
}

void drawDoneMark(IslandDrawContext& c, QPointF origin)
{
    const QRectF box(origin, QSizeF(15, 15));
    QPainterPath circle;
    circle.addEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
    // The circle is inset by 0.75 and half the stroke is 0.65, so the ring ends 0.1 inside the
    // box.
    QPainterPath clip = skin::strokeOutline(circle, 1.3);
    clip.setFillRule(Qt::WindingFill);
    fillGradientClipped(c.p, clip, box, 45, skin::brandGradient(1));
    // For a box at 0, 0 the tick runs from (4, 7.9) down to (7, 10.8) and up to (11.3, 4.4).
    QPainterPath check(QPointF(box.left() + 4, box.center().y() + 0.4));
    check.lineTo(box.center().x() - 0.5, box.bottom() - 4.2);
    check.lineTo(box.right() - 3.7, box.top() + 4.4);
    c.p.save();
    c.p.setBrush(Qt::NoBrush);
    c.p.setPen(
        QPen(c.light ? hexColor(0x208A6C) : QColor(Qt::white), 1.55, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    c.p.drawPath(check);
    c.p.restore();
}

} // namespace vq::island
