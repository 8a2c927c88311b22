/*
 * Paints the shelf handle, with nothing kept between calls: the look, the geometry and the size
 * come in as arguments. drawHandle sends a handle with an island gap to drawFused and one without
 * to drawStandard. Both lay down the pill first, then either hand over to drawSelectionBar, when
 * the look carries zones, or draw the counter with a chevron or the empty-shelf label. The
 * selection bar takes its rectangles from the zone layout and measures text only to centre it
 * inside them. The two timing functions at the end turn elapsed seconds into the ring's brightness
 * and the swell's scale.
 */
#include "shelf/views/HandleDrawing.h"

#include "foundation/Localized.h"
#include "shelf/views/MotionCurves.h"
#include "shelf/views/ShelfPaint.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/TruncatedLine.h"

#include <QPainter>

#include <cmath>

namespace vq::shelf {
namespace {

double roundPt(double v)
{
    return std::round(v);
}

QPainterPath roundedPill(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The limit of 10 is fixed text here and again in handleTitle, so the two change together.
QString counterText(int count)
{
    return QStringLiteral("%1 / 10").arg(count);
}

// Must stay the same string as emptyShelfText in the model: handlePreferredWidth measures that
// one, in the same 10.5 medium font, to make room for this label.
QString emptyText()
{
    return foundation::localized(QStringLiteral("截图会挂在这里"));
}

void drawAccentRing(QPainter& painter, const HandleLook& look, const QRectF& bounds)
{
    // The fading ring is dropped just before its end: accentAlphaAt falls to 0.01 about 0.673 s
    // into the 0.68 s pulse.
    if (look.accentAlpha <= 0.01) {
        return;
    }
    // The stroke is 1.2 wide and reaches 0.6 outwards from its path, so an inset of 0.85 keeps it
    // wholly inside the bounds.
    const QRectF ring = bounds.adjusted(0.85, 0.85, -0.85, -0.85);
    fillStrokeWithGradient(painter, roundedPill(ring, std::max(ring.height() / 2, 1.0)), 1.2, bounds, 28,
                           brandStops(look.accentAlpha));
}

// x0 is the left end, and the mark is 2 * half wide. Since y grows downwards, a positive depth
// puts the middle point lowest and the chevron points down. Callers pass a negative depth for an
// expanded handle, which turns it up.
void chevron(QPainter& painter, double x0, double midY, double half, double depth, const QColor& colour, double width)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF points[] = {{x0, midY - depth}, {x0 + half, midY + depth}, {x0 + 2 * half, midY - depth}};
    painter.drawPolyline(points, 3);
}

// Text placed with its line box's top at y, the way a text field draws it.
void drawTextAt(QPainter& painter, const skin::StyledText& text, QPointF topLeft, double width, double height)
{
    skin::drawTruncatedLine(painter, text, Qt::AlignLeft, QRectF(topLeft, QSizeF(width, height)));
}

// Rounded up to a whole point, so the text box is not shorter than the font's own height.
double lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

// The gap is centred, so each side is laid out on its own: counter on the left, chevron pill or
// empty label on the right. The fill is black whatever the look's dark flag says, which is why all
// colours here are shades of white.
void drawFused(QPainter& painter, const HandleLook& look, const QRectF& bounds)
{
    const double W = bounds.width(), H = bounds.height();
    const double g = look.state.fusedIslandGapWidth;
    const double midX = W / 2, midY = H / 2;
    painter.fillPath(roundedPill(bounds.adjusted(0.5, 0.5, -0.5, -0.5), H / 2), Qt::black);
    painter.setPen(QPen(whiteAlpha(look.active ? 0.28 : 0.16), 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedPill(bounds.adjusted(0.5, 0.5, -0.5, -0.5), H / 2));
    // The selection state alone suppresses the ring here, even if no zones were supplied;
    // drawStandard decides by the zones instead.
    if (!look.state.inSelectionState()) {
        drawAccentRing(painter, look, bounds);
    }
    if (look.zones) {
        // Passes true for dark because the bar sits on black, even with a light look.
        drawSelectionBar(painter, look, *look.zones, true, bounds.size());
        return;
    }
    const double gapRight = roundPt(midX + g / 2);
    const double leftWidth = std::max(roundPt(midX - g / 2), 24.0);
    const double inset = std::max(roundPt(0.42 * H), 13.0);
    const QFont counterFont = skin::interfaceFont(11, QFont::DemiBold);
    const skin::StyledText counter(counterText(look.state.count), counterFont, whiteAlpha(0.95));
    const double tw = skin::typographicWidth(counter);
    const double th = lineHeight(counterFont);
    // Centres the counter between the inset and 3 points before the gap. With W = 328, H = 32 and
    // a gap of 200, leftWidth is 64 and inset 13, which leaves 48; text 38 wide then starts at 13
    // + 5 = 18. The outer max keeps wider text from sliding left of the inset, so it runs on
    // towards the gap.
    const double x = std::max(inset, roundPt(inset + (std::max(leftWidth - inset - 3, 0.0) - tw) / 2));
    drawTextAt(painter, counter, QPointF(x, roundPt((H - th) / 2)), tw + 2, th);
    if (!look.showsEmptyLabel) {
        // The right side mirrors the left. In the same example gapRight is 264, avail is 64 - 13 -
        // 3 = 48, and the pill takes its maximum width of 36 and starts at 6 + 264 + 3 = 273.
        double avail = std::max(W - gapRight, 24.0) - inset - 3;
        double pillWidth = 26;
        if (avail >= 0) {
            pillWidth = std::clamp(avail - 4, 26.0, 36.0);
        } else {
            // A tall handle can have an inset larger than the room on this side; avail then counts
            // as zero and the pill keeps its minimum width of 26.
            avail = 0;
        }
        const double pillHeight = std::clamp(H - 10, 16.0, 20.0);
        const QRectF pill(roundPt((avail - pillWidth) / 2) + gapRight + 3, roundPt((H - pillHeight) / 2), pillWidth,
                          pillHeight);
        painter.fillPath(roundedPill(pill, pillHeight / 2), whiteAlpha(look.active ? 0.2 : 0.12));
        // The chevron is 6.5 wide, so it starts 3.25 left of the pill's centre.
        const double cx = roundPt(pill.center().x() - 3.25);
        chevron(painter, cx, midY, 3.25, look.state.expanded ? -1.6 : 1.6, whiteAlpha(0.9), 1.4);
        return;
    }
    // The empty label takes the place of the chevron pill. It starts 4 points after the gap, and
    // its width is held at zero or more on a narrow handle.
    const QFont labelFont = skin::interfaceFont(10.5, QFont::Medium);
    const double h = lineHeight(labelFont);
    skin::drawTruncatedLine(painter, skin::StyledText(emptyText(), labelFont, whiteAlpha(0.8)), Qt::AlignHCenter,
                            QRectF(gapRight + 4, roundPt((H - h) / 2), std::max(W - gapRight - inset - 2, 0.0), h));
}

void drawStandard(QPainter& painter, const HandleLook& look, const QRectF& bounds)
{
    const double W = bounds.width(), H = bounds.height();
    const double midY = H / 2;
    const bool dark = look.dark;
    const QColor fill = dark ? (look.active ? srgb(46, 49, 56, 0.98) : srgb(36, 39, 46, 0.96))
                             : srgb(252, 253, 255, look.active ? 1.0 : 0.97);
    const QRectF pillRect = bounds.adjusted(1, 1, -1, -1);
    // The pill is inset by 1 on every side, so its half height is H / 2 - 1; this radius gives
    // fully round ends.
    const QPainterPath pill = roundedPill(pillRect, std::max(H / 2 - 1, 1.0));
    painter.fillPath(pill, fill);
    // The white rim belongs to the light look only. It is drawn before the bar or the ring so that
    // those lie on top of it.
    const auto edge = [&] {
        if (!dark) {
            painter.setPen(QPen(whiteAlpha(0.95), 0.8));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(pill);
        }
    };
    if (look.zones) {
        edge();
        drawSelectionBar(painter, look, *look.zones, dark, bounds.size());
        return;
    }
    edge();
    drawAccentRing(painter, look, bounds);
    const QColor text = dark ? srgb(241, 242, 245) : srgb(55, 66, 82);
    const QFont counterFont = skin::interfaceFont(10.5, QFont::DemiBold);
    const skin::StyledText counter(counterText(look.state.count), counterFont, text);
    const double tw = skin::typographicWidth(counter);
    const double th = lineHeight(counterFont);
    // With the empty label showing, the counter and chevron are centred in the first 74 points and
    // the label gets the rest beyond the divider at 74.5.
    const double base = look.showsEmptyLabel ? 74 : W;
    // 7 is the space before the chevron and 6 the chevron's width. With base 74 and text 37 wide,
    // x is (74 - 37 - 13) / 2 = 12; the chevron then spans 56 to 62, leaving the same 12 points on
    // its right.
    const double x = roundPt((base - tw - 7 - 6) / 2);
    // Doubling before rounding and dividing by 4 snaps the vertical centre to quarter points,
    // finer than the whole points used elsewhere. The 2 extra points of width keep rounding from
    // cutting the text.
    drawTextAt(painter, counter, QPointF(x, roundPt((H - th) * 2) / 4), tw + 2, th);
    chevron(painter, x + tw + 7, midY, 3, look.state.expanded ? -1.5 : 1.5,
            dark ? srgb(199, 202, 210) : srgb(103, 127, 156), 1.2);
    if (look.showsEmptyLabel) {
        painter.setPen(QPen(foundation::withAlphaScaled(text, 0.15), 1));
        painter.drawLine(QPointF(74.5, midY - 5.5), QPointF(74.5, midY + 5.5));
        const QFont labelFont = skin::interfaceFont(10.5, QFont::Medium);
        const double h = lineHeight(labelFont);
        // The label runs from 83 to W - 9. handlePreferredWidth adds 95 to the text width, so a 90
        // point label gives W = 186 and has 94 points here.
        skin::drawTruncatedLine(painter,
                                skin::StyledText(emptyText(), labelFont, foundation::withAlphaScaled(text, 0.76)),
                                Qt::AlignHCenter, QRectF(83, roundPt((H - h) / 2), std::max(W - 92, 0.0), h));
    }
}

// The small icons of the four segments, in a 10.5 pt box.
void drawSegmentIcon(QPainter& painter, ShelfMultiAction kind, const QRectF& b, const QColor& fill, const QColor& line)
{
    const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
    const auto twoBoxes = [&](const QRectF& first, const QRectF& second) {
        for (const QRectF& box : {first, second}) {
            painter.fillPath(roundedPill(box, 1.8), fill);
        }
        painter.setPen(QPen(line, 1.2));
        painter.setBrush(Qt::NoBrush);
        for (const QRectF& box : {first, second}) {
            painter.drawRoundedRect(box, 1.8, 1.8);
        }
    };
    switch (kind) {
    case ShelfMultiAction::stitchVertical:
        // Each box takes 41% of the height from its own end. In a 10.5 box they span 0.6 to about
        // 4.9 and 5.6 to 9.9, leaving a thin gap; the horizontal icon does the same across the
        // width.
        twoBoxes({x + 0.9, y + 0.6, w - 1.8, 0.41 * h}, {x + 0.9, b.bottom() - 0.41 * h - 0.6, w - 1.8, 0.41 * h});
        return;
    case ShelfMultiAction::stitchHorizontal:
        twoBoxes({x + 0.6, y + 0.9, 0.41 * w, h - 1.8}, {b.right() - 0.41 * w - 0.6, y + 0.9, 0.41 * w, h - 1.8});
        return;
    case ShelfMultiAction::compare: {
        const QRectF r = b.adjusted(0.7, 1, -0.7, -1);
        const QPainterPath frame = roundedPill(r, 2.2);
        // The clip keeps the filled left half inside the rounded corners. It must be undone before
        // the frame is stroked, or the outer half of that line would be cut away.
        painter.save();
        painter.setClipPath(frame);
        painter.fillRect(QRectF(r.left(), r.top(), r.width() / 2, r.height()), fill);
        painter.restore();
        painter.setPen(QPen(line, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(frame);
        painter.setPen(QPen(line, 1.15, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(r.center().x(), r.top() + 0.4), QPointF(r.center().x(), r.bottom() - 0.4));
        return;
    }
    case ShelfMultiAction::airDrop: {
        const QPointF c(b.center().x(), b.center().y() + 0.95);
        painter.setPen(QPen(line, 1.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        for (double radius : {2.65, 4.65}) {
            QPolygonF arc;
            for (int i = 0; i <= 18; ++i) {
                // Angles run clockwise because y grows downwards, with 90 degrees pointing
                // straight down. Each arc goes from 134 through 272 degrees to 406, which is 46,
                // so the 88 degree opening faces the bottom around the dot.
                const double a = (134 + i * 272.0 / 18) * M_PI / 180;
                arc << QPointF(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
            }
            painter.drawPolyline(arc);
        }
        painter.fillPath(ovalPath(QRectF(c.x() - 1.05, c.y() - 1.05, 2.1, 2.1)), line);
        return;
    }
    }
}

// A pressed zone counts as lit even when the hover is elsewhere. An empty optional equals no zone,
// so nothing lights up without a pointer.
bool zoneIs(const HandleLook& look, HandleZone zone)
{
    return look.hoveredZone == zone || look.pressedZone == zone;
}

HandleZone zoneOf(ShelfMultiAction kind)
{
    switch (kind) {
    case ShelfMultiAction::stitchVertical:
        return HandleZone::stitchVertical;
    case ShelfMultiAction::stitchHorizontal:
        return HandleZone::stitchHorizontal;
    case ShelfMultiAction::compare:
        return HandleZone::compare;
    case ShelfMultiAction::airDrop:
        break;
    }
    // Sits after the switch so that every path returns a value; airDrop breaks out to reach it.
    return HandleZone::airDrop;
}

// k is the number of chosen images. Compare has an upper limit as well: at k = 5 both stitch
// actions stay enabled while compare goes dim. handleHintText repeats these limits in its
// messages, so change both together.
bool segmentEnabled(ShelfMultiAction kind, int k)
{
    switch (kind) {
    case ShelfMultiAction::stitchVertical:
    case ShelfMultiAction::stitchHorizontal:
        return k >= 2;
    case ShelfMultiAction::compare:
        return k >= 2 && k <= 4;
    case ShelfMultiAction::airDrop:
        break;
    }
    return k >= 1;
}

void divider(QPainter& painter, double x, double midY, const QColor& colour)
{
    painter.setPen(QPen(colour, 0.8));
    // Rounding and adding a half centres the 0.8 wide line within one whole-point column: x = 74.2
    // gives 74.5, covering 74.1 to 74.9.
    const double at = std::round(x) + 0.5;
    painter.drawLine(QPointF(at, midY - 6.5), QPointF(at, midY + 6.5));
}

} // namespace

// Only the height of size is used, for the dividers' centre; everything horizontal comes from
// zones. The pill must already be painted, since the colours here are mostly translucent.
void drawSelectionBar(QPainter& painter, const HandleLook& look, const HandleZoneLayout& zones, bool dark,
                      const QSizeF& size)
{
    const int k = look.state.comparisonCount;
    const double midY = size.height() / 2;
    const QRectF& grip = zones.grip;
    // With nothing chosen there is nothing to drag, so the grip ignores the pointer and takes its
    // dimmest fill.
    const bool gripActive = k >= 1 && zoneIs(look, HandleZone::grab);
    const QPainterPath gripPath = roundedPill(grip, grip.height() / 2);
    if (gripActive) {
        painter.fillPath(gripPath,
                         QBrush(skin::angledGradient(grip, 330, skin::tealBlueVioletGradient(dark ? 0.3 : 0.15))));
        const QRectF edge = grip.adjusted(0.55, 0.55, -0.55, -0.55);
        fillStrokeWithGradient(painter, roundedPill(edge, std::max(edge.height() / 2, 1.0)), 1.05, grip, 330,
                               skin::tealBlueVioletGradient(dark ? 0.86 : 0.72));
    } else {
        const double a = k >= 1 ? (dark ? 0.085 : 0.075) : (dark ? 0.045 : 0.035);
        painter.fillPath(gripPath, dark ? whiteAlpha(a) : srgb(67, 108, 240, a));
    }

    const QFont gripFont = skin::interfaceFont(11, QFont::DemiBold);
    const QString gripText = foundation::localized(QStringLiteral("已选 {0} 张"), {k});
    // Measured in black because the real colour is chosen further down; the width does not depend
    // on it.
    const double tw = skin::typographicWidth(skin::StyledText(gripText, gripFont, Qt::black));
    // 5.3 is the width of the dot block, two columns 3.2 apart plus a radius of 1.05 on each side,
    // and 5.5 the space after it. The last 14 are margins. A grip 91 wide leaves 66.2 for text.
    const double maxText = std::max(grip.width() - 5.3 - 5.5 - 14, 8.0);
    // Centres dots and text as one group. For a grip centred at 50 and text 60 wide, the group is
    // 70.8 wide, x0 is round(14.6) = 15 and the text starts at 25.8.
    const double x0 = std::round(grip.center().x() - (std::min(maxText, std::ceil(tw)) + 10.8) / 2);
    QColor dots;
    QColor textColour;
    if (k < 1) {
        dots = dark ? whiteAlpha(0.36) : srgb(67, 108, 240, 0.36);
        textColour = dark ? whiteAlpha(0.46) : srgb(30, 38, 54, 0.46);
    } else if (gripActive) {
        dots = dark ? srgb(92, 226, 218) : srgb(56, 98, 236);
        textColour = dark ? whiteAlpha(1) : srgb(42, 68, 176);
    } else {
        dots = dark ? srgb(86, 214, 202, 0.88) : srgb(67, 108, 240, 0.8);
        textColour = dark ? whiteAlpha(0.92) : srgb(30, 38, 54, 0.92);
    }
    for (double dx : {-1.6, 1.6}) {
        for (double dy : {-3.2, 0.0, 3.2}) {
            const QPointF c(x0 + 2.65 + dx, grip.center().y() + dy);
            painter.fillPath(ovalPath(QRectF(c.x() - 1.05, c.y() - 1.05, 2.1, 2.1)), dots);
        }
    }
    skin::drawTruncatedLine(painter, skin::StyledText(gripText, gripFont, textColour), Qt::AlignLeft,
                            QRectF(x0 + 10.8, grip.top(), maxText, grip.height()));
    const QColor dividerColour = dark ? whiteAlpha(0.11) : srgb(30, 42, 68, 0.11);
    // The fused layout sets no grip divider, because the island gap already separates the grip
    // from the segments.
    if (zones.gripDividerX) {
        divider(painter, *zones.gripDividerX, midY, dividerColour);
    }

    // Index i ties the action to its rectangle: the layout sized segments[i] for kMultiActions[i].
    for (int i = 0; i < 4; ++i) {
        const ShelfMultiAction kind = kMultiActions[i];
        const QRectF& s = zones.segments[i];
        const bool enabled = segmentEnabled(kind, k);
        // The preferred action loses its accent while disabled. If it is compare and five images
        // are chosen, it gets the dim label like any other disabled segment.
        const bool primary = enabled && kind == look.state.preferredMultiAction;
        const bool highlighted = enabled && zoneIs(look, zoneOf(kind));
        const QPainterPath path = roundedPill(s, s.height() / 2);
        if (primary) {
            // Its shadow is drawn by hand: the segment changes size with the labels.
            painter.fillPath(roundedPill(s.translated(0, 1.2).adjusted(-1, -0.5, 1, 1.5), s.height() / 2 + 1),
                             srgb(67, 108, 240, (highlighted ? 0.34 : 0.22) * 0.45));
            // The solid blue goes down first so that it, rather than the pill, lies under the
            // gradient; the white sheen fading to nothing comes last.
            painter.fillPath(path, skin::paletteBlue());
            painter.fillPath(
                path, QBrush(skin::angledGradient(s, 335, skin::tealBlueVioletGradient(highlighted ? 1.0 : 0.96))));
            painter.fillPath(
                path,
                QBrush(skin::angledGradient(s, 90, {{0, whiteAlpha(highlighted ? 0.18 : 0.12)}, {1, whiteAlpha(0)}})));
            const QRectF edge = s.adjusted(0.45, 0.45, -0.45, -0.45);
            painter.setPen(QPen(whiteAlpha(dark ? 0.2 : 0.28), 0.75));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(roundedPill(edge, std::max(s.height() / 2 - 0.45, 1.0)));
        } else if (highlighted) {
            painter.fillPath(path, dark ? whiteAlpha(0.12) : srgb(30, 44, 72, 0.065));
        }
        QColor label;
        if (primary) {
            label = Qt::white;
        } else if (enabled) {
            label = dark ? whiteAlpha(highlighted ? 0.98 : 0.88) : srgb(34, 42, 58, highlighted ? 0.98 : 0.86);
        } else {
            label = dark ? whiteAlpha(0.32) : srgb(55, 66, 82, 0.32);
        }
        QColor iconFill = label;
        // Replaces the label's alpha instead of scaling it, so enabled and disabled icons share
        // the same faint fill of 0.13.
        iconFill.setAlphaF(primary ? 0.24f : 0.13f);
        const QFont font = skin::interfaceFont(11, primary ? QFont::DemiBold : QFont::Medium);
        const skin::StyledText text(multiActionLabel(kind), font, label);
        if (zones.showsIcons) {
            const double lw = skin::typographicWidth(text);
            // 15 is the 10.5 icon plus its 4.5 space, and 25 adds 5 points of margin at each end.
            // A segment 80 wide with a 44.3 label gives min(45, 55) + 15 = 60, so the icon starts
            // 30 left of the centre.
            const double group = std::min(std::ceil(lw), s.width() - 25) + 15;
            const QRectF icon(std::round(s.center().x() - group / 2), std::round(s.center().y() - 5.25), 10.5, 10.5);
            drawSegmentIcon(painter, kind, icon, iconFill, label);
            const double left = icon.right() + 4.5;
            skin::drawTruncatedLine(painter, text, Qt::AlignLeft,
                                    QRectF(left, s.top(), std::max(s.right() - left - 5, 6.0), s.height()));
        } else {
            skin::drawTruncatedLine(painter, text, Qt::AlignHCenter,
                                    QRectF(s.left() + 5, s.top(), std::max(s.width() - 10, 6.0), s.height()));
        }
    }
    divider(painter, zones.closeDividerX, midY, dividerColour);

    // The close button reacts at every count, since leaving the selection needs no chosen image.
    const bool closeActive = zoneIs(look, HandleZone::exit);
    painter.fillPath(ovalPath(zones.close),
                     dark ? whiteAlpha(closeActive ? 0.2 : 0.07) : srgb(30, 44, 72, closeActive ? 0.12 : 0.05));
    const QPointF c = zones.close.center();
    painter.setPen(QPen(dark ? whiteAlpha(closeActive ? 0.98 : 0.68) : srgb(45, 56, 74, closeActive ? 0.98 : 0.68),
                        1.35, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(c + QPointF(-3.2, -3.2), c + QPointF(3.2, 3.2));
    painter.drawLine(c + QPointF(3.2, -3.2), c + QPointF(-3.2, 3.2));
}

void drawHandle(QPainter& painter, const HandleLook& look, const QSizeF& size)
{
    // The drawing functions change pen, brush and render hints freely; this save and the closing
    // restore hand the painter back as it came.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(), size);
    if (look.state.fusedIslandGapWidth > 0) {
        drawFused(painter, look, bounds);
    } else {
        drawStandard(painter, look, bounds);
    }
    painter.restore();
}

double accentAlphaAt(double elapsed)
{
    if (elapsed >= kAccentDuration) {
        return 0;
    }
    // Halfway, at 0.34 s, this gives 0.475.
    return 0.95 * std::max(1 - elapsed / kAccentDuration, 0.0);
}

double handleSwellAt(double elapsed)
{
    if (elapsed <= 0 || elapsed >= kSwellDuration) {
        // Outside the run the scale is exactly 1, so a handle at rest is not resized.
        return 1;
    }
    // The middle key, 0.42, is a point in eased progress, not in raw time, so changing the easing
    // also moves the moment of the peak.
    return keyframeValue({0, 0.42, 1}, {1, 1.055, 1}, easeOut(elapsed / kSwellDuration));
}

} // namespace vq::shelf
