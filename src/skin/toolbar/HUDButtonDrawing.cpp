/*
 * Paints a whole toolbar button from the state that HUDButton exposes, changing nothing in it.
 * drawHUDButton() first lays down the background and border, then clips to the button and hands
 * over to one drawing function by kind. The factor a passed along is 1 for an enabled button and
 * 0.45 for a disabled one, and the colours are mostly scaled by it so that the content dims as a
 * whole. Within a function the order of calls is the stacking order, later shapes covering earlier
 * ones. The swatch and the stepper signs stand outside the anonymous namespace, so other code can
 * draw them too.
 */
#include "skin/toolbar/HUDButtonDrawing.h"

#include "foundation/ColorAlpha.h"
#include "foundation/HexColor.h"
#include "foundation/Localized.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/SoftShadow.h"
#include "skin/TruncatedLine.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/HUDIcon.h"
#include "skin/toolbar/IconStrokes.h"
#include "skin/toolbar/SliderValueMap.h"

#include <QPainter>

#include <cmath>

namespace vq::skin {

namespace {

QColor white(double alpha)
{
    // Clamped because QColor::fromRgbF() rejects an alpha outside 0 to 1 for ordinary colours.
    return QColor::fromRgbF(1, 1, 1, float(std::clamp(alpha, 0.0, 1.0)));
}

QColor black(double alpha)
{
    return QColor::fromRgbF(0, 0, 0, float(std::clamp(alpha, 0.0, 1.0)));
}

void drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& colour, Qt::Alignment alignment,
              const QRectF& rect)
{
    drawTruncatedLine(painter, StyledText(text, font, colour), alignment, rect);
}

// The font of the given size, made smaller (to 8 points at least) until the text fits: the
// widest values ("1000%", "120px") should read whole in fonts with wider digits too.
QFont fittingFont(const QString& text, double points, QFont::Weight weight, double width)
{
    QFont font = interfaceFont(points, weight);
    // Each pass measures the current font and, if it is too wide, replaces it with the next size
    // down. From 11 points it can go to 10, 9 and 8; the 8 point font is kept even if the text is
    // still too wide.
    for (double size = points - 1; size >= 8 && typographicWidth(StyledText(text, font, Qt::white)) > width;
         size -= 1) {
        font = interfaceFont(size, weight);
    }
    return font;
}

void drawBackground(QPainter& painter, const HUDButton& button)
{
    const HUDButtonAppearance look = button.appearance();
    const QRectF bounds = button.rect();
    const double radius = hudButtonCornerRadius(button.identifierName());
    if (look.backgroundAlpha > 0) {
        painter.fillPath(continuousRoundedRectPath(bounds, radius), white(look.backgroundAlpha));
    }
    if (look.borderWidth > 0) {
        // A layer border lies inside the bounds.
        const double inset = look.borderWidth / 2;
        QPen pen(white(look.borderAlpha), look.borderWidth);
        // The stroke is centred on its path, so the path moves in by half the width. The radius
        // shrinks by the same amount to stay concentric: radius 10 and width 1 give 9.5.
        painter.strokePath(continuousRoundedRectPath(bounds.adjusted(inset, inset, -inset, -inset), radius - inset),
                           pen);
    }
}

void drawMaskButton(QPainter& painter, const HUDButton& button, double a)
{
    // The disabled state has its own text opacity, so the text is not multiplied by a as well.
    const double textAlpha = !button.isEnabled() ? 0.38 : (button.active() ? 0.96 : 0.64);
    const QFont font = interfaceFont(11.5);
    const double h = button.height();
    if (button.kind() == ToolKind::maskBlack) {
        // The swatch is 12.5 across and so spans 7.5 to 20. The label starts at 23 and ends 4
        // before the right edge.
        drawColorSwatch(painter, button.maskColor(), {13.75, h / 2}, a);
        drawText(painter, button.maskLabel(), font, white(textAlpha), Qt::AlignCenter,
                 QRectF(23, 0, button.width() - 27, h));
    } else {
        drawText(painter, foundation::localized(QStringLiteral("马赛克")), font, white(textAlpha), Qt::AlignCenter,
                 button.rect());
    }
}

void drawLetterChip(QPainter& painter, const HUDButton& button, double a)
{
    const QSizeF size(24, 22);
    // Rounded to whole coordinates: in a button 39 wide, 7.5 becomes 8.
    const QPointF origin(std::round((button.width() - size.width()) / 2),
                         std::round((button.height() - size.height()) / 2));
    const QRectF chip(origin, size);
    const QPainterPath shape = continuousRoundedRectPath(chip, 6.5);
    // The chip takes the opposite tone of the ink, light behind a dark letter and dark behind a
    // light one, so that the letter stays readable.
    const bool dark = foundation::isDarkColor(button.ink());
    painter.fillPath(shape,
                     dark ? QColor::fromRgbF(248 / 255.f, 249 / 255.f, 252 / 255.f, float(0.96 * a))
                          : QColor::fromRgbF(44 / 255.f, 48 / 255.f, 58 / 255.f, float(0.96 * a)));
    painter.strokePath(shape, QPen(dark ? black(0.18 * a) : white(0.24 * a), 0.9));
    drawText(painter, QStringLiteral("A"), interfaceFont(13.5, QFont::DemiBold), foundation::withAlpha(button.ink(), a),
             Qt::AlignCenter, chip);
}

// Draws the small sign left of the track in a 13 point box that starts at x = 10 and is centred
// vertically. An identifier without a branch here gets no sign.
void drawSliderIcon(QPainter& painter, const HUDButton& button, double a)
{
    const QString& id = button.identifierName();
    const double x0 = 10, y0 = (button.height() - 13) / 2;
    if (id == QLatin1String("stitchGap")) {
        // Two bars, from 1.0 to 5.2 and from 7.8 to 12.0, which is symmetrical in the box of 13.
        for (double dy : {1.0, 7.8}) {
            strokePath(painter, continuousRoundedRectPath({x0 + 1.4, y0 + dy, 10.2, 4.2}, 1.3), white(0.82 * a), 1.2);
        }
    } else if (id == QLatin1String("stitchBorder")) {
        strokePath(painter, continuousRoundedRectPath({x0 + 0.9, y0 + 0.9, 11.2, 11.2}, 2.2), white(0.84 * a), 1.25);
        painter.fillPath(continuousRoundedRectPath({x0 + 3.7, y0 + 3.7, 5.6, 5.6}, 1.1), white(0.68 * a));
    } else if (id == QLatin1String("wmMargin")) {
        drawHUDIcon(painter, id, {x0, y0, 13, 13}, 0.82 * a);
    } else if (id == QLatin1String("wmSize")) {
        const QColor c = white(0.78 * a);
        strokePolyline(painter, {{x0 + 2.4, y0 + 10.6}, {x0 + 10.6, y0 + 2.4}}, c, 1.35);
        strokePolyline(painter, {{x0 + 6.8, y0 + 2.4}, {x0 + 10.6, y0 + 2.4}, {x0 + 10.6, y0 + 6.2}}, c, 1.35);
        strokePolyline(painter, {{x0 + 2.4, y0 + 6.8}, {x0 + 2.4, y0 + 10.6}, {x0 + 6.2, y0 + 10.6}}, c, 1.35);
    }
}

void drawSlider(QPainter& painter, const HUDButton& button, double a)
{
    const QString& id = button.identifierName();
    const double w = button.width(), h = button.height(), midY = h / 2;
    drawSliderIcon(painter, button, a);

    const QRectF track = sliderTrackRect(id, button.size());
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, 4, 4);
    painter.fillPath(trackShape, white(0.16 * a));

    const double p = sliderPosition(id, button.sliderValue());
    const double knobX = track.left() + track.width() * p;
    // At the very start nothing is filled; otherwise the minimum width below would show a blue dot
    // for an empty slider.
    if (p > 0.002) {
        painter.save();
        // This replaces the button's clip for the moment, and restore() brings it back. The fill
        // then cannot spill over the rounded ends of the track.
        painter.setClipPath(trackShape);
        QPainterPath filled;
        // Two corner radii of 4 need a width of 8. On a track of 100, position 0.03 would give 3
        // and is widened to 8. The outer minimum comes last, so the fill never exceeds the track.
        const double width = std::min(std::max(knobX - track.left(), 8.0), track.width());
        filled.addRoundedRect(QRectF(track.left(), track.top(), width, 8), 4, 4);
        painter.fillPath(filled, foundation::withAlpha(paletteAccentBlue(), a));
        painter.restore();
    }

    const double reset = sliderResetValue(id);
    for (const SliderDetent& detent : sliderDetents(id)) {
        // Marks close to the rounded ends of the track are left out.
        if (detent.position < 0.06 || detent.position > 0.94) {
            continue;
        }
        const double markX = track.left() + track.width() * detent.position;
        // The limit is a little more than the knob's radius, which is 6.25 at rest and 7 while
        // dragging.
        if (std::abs(markX - knobX) < 7.5) {
            continue; // hidden under the knob
        }
        // Compared with a tolerance, as the values are floating point.
        const bool isReset = std::abs(detent.value - reset) <= 0.0005;
        // A mark to the right of the knob lies on the bare track and is drawn brighter than one on
        // the blue fill.
        const bool knobLeft = knobX < markX;
        const double alpha = isReset ? (knobLeft ? 0.44 : 0.34) : (knobLeft ? 0.28 : 0.24);
        fillEllipse(painter, {markX, midY}, isReset ? 1.35 : 1.1, white(alpha * a));
    }

    const double knobRadius = (button.draggingSlider() ? 14 : 12.5) / 2;
    const QPainterPath knob = ellipseShape({knobX, midY}, knobRadius);
    drawSoftShadow(painter, knob, 3, {0, 0.8}, black(0.36 * a));
    painter.fillPath(knob, white(a));

    const bool margin = id == QLatin1String("wmMargin");
    const double left = track.right() + (margin ? 9 : 10);
    const bool stitch = id == QLatin1String("stitchGap") || id == QLatin1String("stitchBorder");
    const double right = w - (stitch ? 9 : (margin ? 10 : 11));
    // At least 1 wide, so a narrow button does not produce a negative rectangle.
    const QRectF textRect(left, 0, std::max(right - left, 1.0), h);
    const QString text = sliderValueText(id, button.sliderValue());
    drawText(painter, text, fittingFont(text, 11, QFont::DemiBold, textRect.width()), white(0.88 * a), Qt::AlignRight,
             textRect);
}

void drawStepper(QPainter& painter, const HUDButton& button, double a)
{
    const double w = button.width(), h = button.height();
    const bool enabled = button.isEnabled();
    struct Part {
        StepperPart part;
        QRectF rect;
        bool exists;
    };
    // With a width of 120 the parts span 3 to 29, 91 to 117 and 31 to 89, and the dividers below
    // fall in the gaps at 30 and 90.
    const Part parts[] = {
        {StepperPart::minus, {3, 4, 26, h - 8}, enabled && button.stepperCanDecrease()},
        {StepperPart::plus, {w - 29, 4, 26, h - 8}, enabled && button.stepperCanIncrease()},
        {StepperPart::middle, {31, 4, std::max(w - 62, 1.0), h - 8}, enabled},
    };
    for (const Part& part : parts) {
        const bool pressed = button.pressedStepperPart() == part.part;
        // The hovered part can be one at its limit, so usability is checked here. An empty
        // optional equals no part.
        if (part.exists && (pressed || button.hoveredStepperPart() == part.part)) {
            // Not scaled by a: a part gets here only when the button is enabled, where a is 1.
            painter.fillPath(continuousRoundedRectPath(part.rect, 7.5), white(pressed ? 0.24 : 0.13));
        }
    }
    const QPen divider(white(0.11 * a), 0.75);
    painter.setPen(divider);
    painter.drawLine(QPointF(30, 11), QPointF(30, h - 11));
    painter.drawLine(QPointF(w - 30, 11), QPointF(w - 30, h - 11));
    drawStepperGlyph(painter, false, button.stepperCanDecrease(), 3, h, a);
    drawStepperGlyph(painter, true, button.stepperCanIncrease(), w - 29, h, a);
    // Until an owner sets a text, a default is shown in place of an empty middle.
    const QString text = button.stepperText().isEmpty() ? QStringLiteral("16px") : button.stepperText();
    drawText(painter, text, interfaceFont(11.5, QFont::DemiBold), white(0.92 * a), Qt::AlignCenter,
             QRectF(31, 4, std::max(w - 62, 1.0), h - 8));
}

} // namespace

// Draws a round colour sample with a faint dark outline outside and a white ring on top, which
// keeps it visible on light and dark surroundings. The painter's state is saved, so callers get
// their pen, brush and clip back.
void drawColorSwatch(QPainter& painter, const QColor& colour, QPointF centre, double a)
{
    constexpr double diameter = 12.5;
    const QRectF square(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(black(0.28 * a), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(square.adjusted(-0.6, -0.6, 0.6, 0.6));

    QPainterPath circle;
    circle.addEllipse(square);
    // An invalid colour counts as opaque here and so takes the plain fill branch.
    const double alpha = colour.isValid() ? colour.toRgb().alphaF() : 1.0;
    // A colour that is almost transparent would look like an empty ring, so a two by two
    // checkerboard stands for it. An alpha of 12 out of 255 is 0.047 and takes this branch; 13 is
    // 0.051 and does not.
    if (alpha < 0.05) {
        painter.save();
        painter.setClipPath(circle);
        // Each square is 6.65 wide, so two of them overlap by 0.8 across the diameter of 12.5 and
        // no seam shows in the middle.
        const double side = diameter / 2 + 0.4;
        const QColor light = QColor::fromRgbF(236 / 255.f, 240 / 255.f, 246 / 255.f, float(0.94 * a));
        const QColor dark = QColor::fromRgbF(120 / 255.f, 128 / 255.f, 142 / 255.f, float(0.92 * a));
        painter.fillRect(QRectF(square.left(), square.top(), side, side), light);
        painter.fillRect(QRectF(square.right() - side, square.bottom() - side, side, side), light);
        painter.fillRect(QRectF(square.right() - side, square.top(), side, side), dark);
        painter.fillRect(QRectF(square.left(), square.bottom() - side, side, side), dark);
        painter.restore();
    } else {
        painter.fillPath(circle, foundation::withAlpha(colour, a));
    }
    painter.strokePath(circle, QPen(white(0.92 * a), 1.4));
    painter.restore();
}

void drawStepperGlyph(QPainter& painter, bool plus, bool usable, double leftX, double height, double a)
{
    const QRectF part(leftX, 4, 26, height - 8);
    // The centre is rounded to whole coordinates. With leftX = 3 and a height of 40 it is (16,
    // 20), and the sign reaches 4.4 to each side.
    const QPointF c(std::round(part.center().x()), std::round(part.center().y()));
    const QColor colour = white((usable ? 0.92 : 0.32) * a);
    // One path, so the crossing of the plus is not painted twice (a brighter dot when dim).
    QPainterPath sign(QPointF(c.x() - 4.4, c.y()));
    sign.lineTo(c.x() + 4.4, c.y());
    if (plus) {
        // moveTo() starts a second stroke in the same path without joining it to the first.
        sign.moveTo(c.x(), c.y() - 4.4);
        sign.lineTo(c.x(), c.y() + 4.4);
    }
    strokePath(painter, sign, colour, 1.55);
}

void drawHUDButton(QPainter& painter, const HUDButton& button)
{
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(painter, button);
    painter.save();
    // Set after the background is painted, and undone by the restore() at the end.
    painter.setClipRect(button.rect());
    const double a = button.isEnabled() ? 1.0 : 0.45;
    switch (button.kind()) {
    case ToolKind::stepper:
        drawStepper(painter, button, a);
        break;
    case ToolKind::slider:
        drawSlider(painter, button, a);
        break;
    case ToolKind::maskBlack:
    case ToolKind::maskMosaic:
        drawMaskButton(painter, button, a);
        break;
    case ToolKind::letterChip:
        drawLetterChip(painter, button, a);
        break;
    case ToolKind::swatch:
        // Converted to QRectF first, because QRect::center() works in whole pixels: for a width of
        // 36 it gives 17, while QRectF gives 18.
        drawColorSwatch(painter, button.ink(), QRectF(button.rect()).center(), a);
        break;
    case ToolKind::icon:
    case ToolKind::done: {
        const QPointF centre = QRectF(button.rect()).center();
        // Half of the 18 point icon box is subtracted to centre it on the button.
        drawHUDIcon(painter, button.identifierName(), {centre.x() - 9, centre.y() - 9, 18, 18}, a);
        break;
    }
    }
    painter.restore();
}

} // namespace vq::skin
