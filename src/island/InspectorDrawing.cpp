/*
 * Paints the colour and pixel-size read-out of the island in an expanded and a compact form. The
 * expanded form follows a layout computed from the same data: optional parts are painted when the
 * layout holds a place for them, and the buttons and cards take their look from the pressed and
 * hovered state of their id. The compact form works out its own positions, in two strips beside a
 * notch or as one centred row. Both only read the data.
 */
#include "island/InspectorDrawing.h"

#include "foundation/Localized.h"
#include "island/IslandPrimitives.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/StrokeOutline.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::island {

namespace {

using B = IslandButtonID;
constexpr auto kSemibold = QFont::DemiBold;
constexpr auto kMedium = QFont::Medium;

// The inspector's own pill: the plain look, the symbol and label centred together.
void drawInspectorPill(IslandDrawContext& c, const B& id, const QString& symbolName, const QString& label,
                       const QRectF& R)
{
    const double h = R.height();
    const bool pr = c.isPressed(id), hv = c.isHovered(id);
    // Pressed wins over hovered, and hovered over the resting tint.
    fillCapsule(c.p, R, pr ? c.tint(0.17, 0.25) : hv ? c.tint(0.115, 0.17) : c.tint(0.065, 0.11));
    // The radius shrinks by the same 0.45 as the outline, so the border stays parallel to the
    // capsule's edge.
    strokeInset(c.p, R, 0.45, std::max(h / 2 - 0.45, 1.0), c.tint(0.11, 0.16), 0.75);
    const QColor F = c.light ? hexColor(0x26303E, 0.88) : foundation::withAlpha(Qt::white, 0.9);
    const double L = c.sizes.textWidth(label, IslandFont::system(11.5, kMedium));
    const QImage image = symbol(c, symbolName, 10.5, F);
    // The symbol gets a slot 12 wide and a gap of 4.5, together the 16.5 used again for the label
    // below. With a label 40 wide in a pill centred at 100, the content is 56.5 wide and starts at
    // 71.75 before rounding. Without a symbol the label is centred alone.
    const double contentW = image.isNull() ? L : 16.5 + L;
    const double s = roundPoint(R.center().x() - contentW / 2);
    if (!image.isNull()) {
        const QSizeF sz = symbolSize(image);
        // Symbols narrower than the slot are centred in it, so the label starts at the same
        // distance whichever symbol is used.
        drawSymbol(c, image, QPointF(s + (12 - sz.width()) / 2, roundPoint(R.center().y() - sz.height() / 2)));
    }
    drawTextLine(c, label, IslandFont::system(11.5, QFont::Normal), F, TextAlign::left,
                 QRectF(image.isNull() ? s : s + 16.5, R.top(), L + 4, h));
}

// Draws a round button with a cross, used for clearing the colours and for clearing the
// measurement. The circle's fill shows the state; the cross is centred by its own size, so rect
// may have another size without a change here.
void drawInspectorCloseButton(IslandDrawContext& c, const B& id, const QRectF& rect)
{
    const bool pr = c.isPressed(id), hv = c.isHovered(id);
    c.p.save();
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(pr ? c.tint(0.2, 0.28) : hv ? c.tint(0.14, 0.2) : c.tint(0.07, 0.1));
    c.p.drawEllipse(rect);
    c.p.restore();
    const QImage x = symbol(c, QStringLiteral("xmark"), 9, c.secondaryText());
    const QSizeF sz = symbolSize(x);
    drawSymbol(
        c, x, QPointF(roundPoint(rect.center().x() - sz.width() / 2), roundPoint(rect.center().y() - sz.height() / 2)));
}

void drawInspectorCard(IslandDrawContext& c, const InspectorExpandedLayout::Card& card, bool copied)
{
    const QRectF R = card.rect;
    // The id is built from the card's target, the same value isCopied compares, so hover, press
    // and the copied mark all refer to one card.
    const B id = B::copy(card.target);
    const bool pr = c.isPressed(id), hv = c.isHovered(id);
    // The first state that holds decides: pressed, hovered, copied, then resting. A copied card
    // under the pointer in the light look therefore gets 0.1 and not 0.09. The theme is already
    // chosen here, which is why a is passed twice to tint.
    const double a = c.light ? (pr           ? 0.15
                                    : hv     ? 0.1
                                    : copied ? 0.09
                                             : 0.05)
                             : (pr           ? 0.22
                                    : hv     ? 0.15
                                    : copied ? 0.14
                                             : 0.08);
    c.p.fillPath(skin::continuousRoundedRectPath(R, 8), c.tint(a, a));
    if (copied) {
        // A gradient needs an area to fill, so the border is turned into an outline shape and used
        // as a clip. The path lies 0.6 inside the card and the stroke reaches 0.625 to either
        // side, so the rim sits against the card's edge; the radius 7.4 is 8 less the inset.
        QPainterPath rim =
            skin::strokeOutline(skin::continuousRoundedRectPath(R.adjusted(0.6, 0.6, -0.6, -0.6), 7.4), 1.25);
        // With the odd-even rule, places where the outline overlaps itself would become holes in
        // the rim.
        rim.setFillRule(Qt::WindingFill);
        c.p.save();
        // Intersecting keeps a clip the painter already has; replacing it could paint outside that
        // area. The restore below ends the clip before the texts are drawn.
        c.p.setClipPath(rim, Qt::IntersectClip);
        fillAngledGradient(c.p, R, 28, skin::brandGradient(0.95));
        c.p.restore();
    } else {
        c.p.save();
        c.p.setPen(QPen(hv ? c.tint(0.22, 0.24) : c.tint(0.1, 0.11), 1));
        c.p.setBrush(Qt::NoBrush);
        // Half a point of inset puts the 1 wide line fully inside the card.
        c.p.drawPath(skin::continuousRoundedRectPath(R.adjusted(0.5, 0.5, -0.5, -0.5), 7.5));
        c.p.restore();
    }
    // The text starts 8 from the left, so 14 less than the width leaves 6 at the right.
    const double w = std::max(R.width() - 14, 10.0);
    drawTextLine(c, card.title, IslandFont::system(11, copied ? kSemibold : kMedium),
                 copied ? c.primaryText() : c.secondaryText(), TextAlign::left,
                 QRectF(R.left() + 8, R.top() + 4, w, 15));
    // The title takes the rows from 4 to 19 and the value those from 19 to 38, so the card must be
    // at least 38 high for both to fit.
    drawTextLine(c, card.value, IslandFont::monoDigits(12, kSemibold), c.primaryText(), TextAlign::left,
                 QRectF(R.left() + 8, R.top() + 19, w, 19));
}

bool isCopied(const IslandInspectorData& d, const InspectorExpandedLayout::Card& card)
{
    // With nothing copied, no card matches.
    return d.copied && *d.copied == card.target;
}

// The compact read-out's dot: a ring, the colour and a white rim.
void drawDot(IslandDrawContext& c, const inspection::SampleColor& colour, QPointF centre, double diameter)
{
    drawColorSwatch(c, colour, centre, diameter);
}

} // namespace

void drawInspectorExpanded(IslandDrawContext& c, const IslandInspectorData& d)
{
    // The layout is measured with c.sizes, the same source as the text widths below, so the places
    // and the painted texts fit together.
    const InspectorExpandedLayout l = c.in.model.inspectorExpandedLayout(d, c.sizes);
    if (!d.colors.isEmpty() && l.colorSwatchRect && l.hexOrigin) {
        // An index past the end falls back to the last colour: 7 of 3 colours gives 2. The check
        // for an empty list above must stay, since std::clamp is undefined when the upper bound,
        // here -1, is below the lower.
        const int selected = std::clamp(d.selectedIndex, 0, int(d.colors.size()) - 1);
        const inspection::SampleColor colour = d.colors[selected];
        const QPainterPath swatch = skin::continuousRoundedRectPath(*l.colorSwatchRect, 4.5);
        c.p.fillPath(swatch, sampleQColor(colour));
        c.p.save();
        c.p.setPen(QPen(c.light ? hexColor(0x374252, 0.28) : foundation::withAlpha(Qt::white, 0.85), 1.1));
        c.p.drawPath(swatch);
        c.p.restore();
        const QString hex = colour.hexString();
        const IslandFont hexFont = IslandFont::monoDigits(13, kSemibold);
        drawTextLine(c, hex, hexFont, c.primaryText(), TextAlign::left,
                     QRectF(*l.hexOrigin, QSizeF(c.sizes.textWidth(hex, hexFont) + 8, 24)));
        for (const auto& entry : l.swatches) {
            // Compares with the clamped index, so the highlighted dot and the large swatch show
            // the same entry even when selectedIndex is out of range.
            const bool isSelected = entry.index == selected;
            c.p.save();
            c.p.setBrush(Qt::NoBrush);
            c.p.setPen(QPen(c.light ? hexColor(0x374252, 0.22) : foundation::withAlpha(Qt::black, 0.45), 0.5));
            // The thin contrast ring is drawn 0.6 outside the dot and before it, so the dot's
            // white rim covers the ring's inner part.
            c.p.drawEllipse(entry.rect.adjusted(-0.6, -0.6, 0.6, 0.6));
            c.p.setBrush(sampleQColor(entry.color));
            c.p.setPen(QPen(foundation::withAlpha(Qt::white, isSelected ? 1.0 : 0.42), isSelected ? 1.8 : 0.75));
            c.p.drawEllipse(entry.rect);
            c.p.restore();
        }
        if (l.pickColorRect) {
            drawInspectorPill(c, B::plain(B::inspectorPickColor), QStringLiteral("eyedropper.halffull"),
                              foundation::localized(QStringLiteral("吸色")), *l.pickColorRect);
        }
        if (l.clearColorRect) {
            drawInspectorCloseButton(c, B::plain(B::inspectorClearColor), *l.clearColorRect);
        }
        for (const auto& card : l.colorCards) {
            drawInspectorCard(c, card, isCopied(d, card));
        }
    }
    if (l.dividerY) {
        const double P = std::clamp(c.in.model.metrics.visibleFrame.width() - 48, 200.0, 412.0);
        const double x0 = roundPoint(c.body.center().x() - P / 2) + 14;
        c.p.fillRect(QRectF(x0, *l.dividerY, std::max(P - 28, 40.0), 1), c.dividerColor());
    }
    if (l.rulerIconRect && l.sizeTitleOrigin) {
        const QImage ruler = symbol(c, QStringLiteral("ruler"), 11, c.secondaryText());
        drawSymbol(c, ruler,
                   QPointF(l.rulerIconRect->left(),
                           roundPoint(l.rulerIconRect->center().y() - symbolSize(ruler).height() / 2)));
        const QString title = foundation::localized(QStringLiteral("像素尺寸"));
        const IslandFont titleFont = IslandFont::system(12, kSemibold);
        drawTextLine(c, title, titleFont, c.primaryText(), TextAlign::left,
                     QRectF(*l.sizeTitleOrigin, QSizeF(c.sizes.textWidth(title, titleFont) + 6, 22)));
        // The badge, the buttons and the cards sit inside this block, so without a place for the
        // ruler symbol and the title none of them is painted.
        if (l.scaleBadgeRect) {
            c.p.fillPath(skin::continuousRoundedRectPath(*l.scaleBadgeRect, 4), c.tint(0.08, 0.1));
            drawTextLine(c, l.scaleBadgeText, IslandFont::monoDigits(10.5, kSemibold), c.secondaryText(),
                         TextAlign::center, *l.scaleBadgeRect);
        }
        if (l.remeasureRect) {
            drawInspectorPill(c, B::plain(B::inspectorRemeasure), QStringLiteral("ruler"),
                              foundation::localized(QStringLiteral("重测")), *l.remeasureRect);
        }
        if (l.clearMeasurementRect) {
            drawInspectorCloseButton(c, B::plain(B::inspectorClearMeasurement), *l.clearMeasurementRect);
        }
        for (const auto& card : l.sizeCards) {
            drawInspectorCard(c, card, isCopied(d, card));
        }
    }
}

void drawInspectorCompact(IslandDrawContext& c, const IslandInspectorData& d)
{
    // The measurement-only branch below reads d.measurement without a test, so it relies on this
    // return covering data with neither colours nor a measurement.
    if (d.isEmpty()) {
        return;
    }
    const bool hasColors = !d.colors.isEmpty();
    const inspection::SampleColor colour = hasColors ? d.selectedColor() : inspection::SampleColor{};
    const QString hex = hasColors ? colour.hexString() : QString();
    const IslandFont D12 = IslandFont::monoDigits(12, kSemibold);
    const IslandFont D115 = IslandFont::monoDigits(11.5, kSemibold);
    const IslandFont S11 = IslandFont::system(11, kSemibold);
    const QColor rulerColour = c.light ? hexColor(0x606E82) : hexColor(0xD6DCE8);

    if (c.notch) {
        const QRectF N = *c.notch, Bd = c.body;
        // The strips stay clear of the notch by 4 and of the body's edges by 10 on the left and 8
        // on the right. For a body from 0 to 400 and a notch from 150 to 250 they run from 10 to
        // 146 and from 254 to 392. A notch close to an edge gives a width of 0, not a negative
        // one.
        const QRectF Lw(Bd.left() + 10, N.top(), std::max(0.0, N.left() - Bd.left() - 14), N.height());
        const QRectF Rw(N.right() + 4, N.top(), std::max(0.0, Bd.right() - N.right() - 12), N.height());
        // The dot is 11 wide around 7, so it ends at 12.5, and the text at 18 leaves a gap of 5.5.
        const QRectF leftText(Lw.left() + 18, Lw.top(), std::max(Lw.width() - 18, 10.0), Lw.height());
        const QRectF rightText(Rw.left(), Rw.top(), std::max(Rw.width() - 2, 10.0), Rw.height());
        const QColor label = hexColor(0xC0C6D2);
        if (!hasColors) {
            drawSymbolCentredAt(c, QStringLiteral("ruler"), 11, rulerColour, Lw.left() + 2, Lw.center().y());
            drawTextLine(c, QStringLiteral("PX"), S11, label, TextAlign::left, leftText);
            drawTextLine(c, sizePairText(d.measurement->widthPx, d.measurement->heightPx), D115, Qt::white,
                         TextAlign::right, rightText);
            return;
        }
        drawDot(c, colour, QPointF(Lw.left() + 7, Lw.center().y()), 11);
        if (!d.measurement) {
            drawTextLine(c, QStringLiteral("HEX"), S11, label, TextAlign::left, leftText);
            drawTextLine(c, hex, D115, Qt::white, TextAlign::right, rightText);
            return;
        }
        // With both values present the hex text takes the place of the word at the left, and the
        // size goes to the right strip.
        drawTextLine(c, hex, D115, Qt::white, TextAlign::left, leftText);
        const QString size = sizePairText(d.measurement->widthPx, d.measurement->heightPx);
        const double t = c.sizes.textWidth(size, D115);
        const QImage ruler = symbol(c, QStringLiteral("ruler"), 11, rulerColour);
        const double sw = ruler.isNull() ? 15 : symbolSize(ruler).width();
        // Symbol, gap of 5 and text end together at the strip's right edge: with the edge at 392,
        // a symbol 13 wide and a text 60 wide, they start at 314. When they do not fit, they start
        // at the strip's left edge, so that they do not run under the notch.
        const double x = std::max(Rw.left(), Rw.right() - (sw + 5 + t));
        drawSymbol(c, ruler, QPointF(x, roundPoint(Rw.center().y() - symbolSize(ruler).height() / 2)));
        drawTextLine(c, size, D115, Qt::white, TextAlign::left, QRectF(x + sw + 5, Rw.top(), t + 4, Rw.height()));
        return;
    }

    const QRectF C = c.content;
    const auto span = [&C](double x, double w) { return QRectF(x, C.top(), w, C.height()); };
    const double hw = hasColors ? c.sizes.textWidth(hex, D12) : 0;
    // Counts the colours besides the shown one. The text makes sense from two colours on, so
    // showsMore guards both its measuring and its drawing.
    const QString more = QStringLiteral("+%1").arg(d.colors.size() - 1);
    const bool showsMore = d.colors.size() >= 2;
    const double mw = showsMore ? c.sizes.textWidth(more, S11) : 0;
    const QString size = d.measurement ? pixelSizeText(d.measurement->widthPx, d.measurement->heightPx) : QString();
    const double sw = d.measurement ? c.sizes.textWidth(size, D12) : 0;
    // G is the width of the whole row and has to be known before drawing to centre it. Its parts
    // must follow the steps of pen below: 19.5 is the dot of 12.5 and a gap of 7, and 19 is the
    // divider with 9 on both sides. A hex text of 60, a count of 16 and a size of 80 give 79.5 +
    // 22 + 19 + 98 = 218.5.
    double G = 0;
    if (hasColors) {
        G += 19.5 + hw + (showsMore ? 6 + mw : 0) + (d.measurement ? 19 : 0);
    }
    if (d.measurement) {
        G += 18 + sw;
    }
    // A row too wide for the content starts 12 from the left edge and runs on to the right.
    const double s = std::max(C.left() + 12, roundPoint(C.center().x() - G / 2));
    double pen = s;
    if (hasColors) {
        // The centre lies half a diameter from s, so the dot's left edge is where the row starts.
        drawDot(c, colour, QPointF(s + 6.25, C.center().y()), 12.5);
        drawTextLine(c, hex, D12, c.primaryText(), TextAlign::left, span(s + 19.5, hw + 6));
        // pen marks the end of what has been drawn. With a measurement alone it is still s, so the
        // ruler symbol opens the row and no divider is drawn.
        pen = s + 19.5 + hw;
        if (showsMore) {
            drawTextLine(c, more, S11, c.secondaryText(), TextAlign::left, span(s + 19.5 + hw + 6, mw + 4));
            pen += 6 + mw;
        }
        if (d.measurement) {
            c.p.fillRect(QRectF(pen + 9, roundPoint(C.center().y() - 6.5), 1, 13), c.dividerColor());
            pen += 19;
        }
    }
    if (d.measurement) {
        const QImage ruler = symbol(c, QStringLiteral("ruler"), 11, rulerColour);
        const double rw = ruler.isNull() ? 15 : symbolSize(ruler).width();
        drawSymbol(c, ruler, QPointF(pen, roundPoint(C.center().y() - symbolSize(ruler).height() / 2)));
        drawTextLine(c, size, D12, c.primaryText(), TextAlign::left, span(pen + rw + 5, sw + 6));
    }
}

} // namespace vq::island
