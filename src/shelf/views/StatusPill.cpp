/*
 * Measures, lays out and paints the shelf's status pill: a message, optionally split around a
 * round ellipsis badge, and on the right an undo chip behind a divider. statusPillPreferredWidth
 * gives the width a look needs, and statusPillLayout divides the width actually granted;
 * drawStatusPill and ellipsisBadgeCenter both go through that layout, so they agree on where the
 * badge is. Texts are measured and drawn through pillText, which keeps the kerning the same in
 * both. The shadow and the rings of the undo echo are separate calls, and nothing here keeps state
 * between calls.
 */
#include "shelf/views/StatusPill.h"

#include "foundation/Localized.h"
#include "shelf/views/MotionCurves.h"
#include "shelf/views/ShadowCache.h"
#include "shelf/views/ShelfPaint.h"
#include "shelf/views/ShelfSymbols.h"
#include "skin/DotSeparatedText.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/TruncatedLine.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace vq::shelf {
namespace {

constexpr double kKern = 0.22;
constexpr double kSeparatorKern = 4.4;
constexpr double kBadge = 16;
constexpr double kUndoSymbol = 11;
// The raised ellipsis U+22EF; a text with the ordinary U+2026 is not split.
const QString kEllipsis = QStringLiteral("\u22EF");

skin::StyledText pillText(const QString& text, const QFont& font, const QColor& colour, bool dark)
{
    return skin::dotSeparatedAttributedText(text, font, colour, dark, std::nullopt, kKern, kSeparatorKern);
}

QColor textColour(bool dark)
{
    return dark ? srgb(241, 242, 245) : srgb(55, 66, 82);
}

QColor accentColour(bool dark)
{
    return dark ? srgb(150, 172, 255) : srgb(48, 92, 222);
}

QString undoTitle()
{
    return foundation::localized(QStringLiteral("撤销"));
}

// Asks for the symbol at scale 1 just to learn whether there is one; the colour does not matter
// here.
bool hasUndoSymbol()
{
    return !shelfSymbol(QStringLiteral("arrow.uturn.backward"), kUndoSymbol, Qt::black, 1).isNull();
}

// Both cases come to 11, so the title starts at the same place with or without the symbol.
double symbolWidth()
{
    return hasUndoSymbol() ? std::ceil(kUndoSymbol) : 11;
}

} // namespace

QFont statusPillFont()
{
    return skin::interfaceFont(11.5, QFont::Medium);
}

QFont statusPillActionFont()
{
    return skin::interfaceFont(11.5, QFont::DemiBold);
}

// Width of a text as pillText sets it, rounded up to whole points; the colours passed do not
// affect it. The larger of ink and advance width is taken, as glyphs can reach beyond their
// advance. A text without ink, such as spaces, falls back to the advance width.
double shelfTextWidth(const QString& text, const QFont& font)
{
    if (text.isEmpty()) {
        return 0;
    }
    const skin::StyledText line = pillText(text, font, Qt::white, false);
    const QRectF glyphs = skin::glyphBounds(line);
    const double typographic = skin::typographicWidth(line);
    if (!glyphs.isEmpty()) {
        return std::ceil(std::max(glyphs.width(), typographic));
    }
    return line.isEmpty() ? 0 : std::ceil(typographic);
}

// Splits at the first ellipsis, so "A ⋯ B" gives "A" and "B"; any later ellipsis stays in the
// second part. The spaces around it are trimmed because the layout puts its own 4.5 pt gaps there.
// Without a badge or an ellipsis the whole text is the first part.
std::pair<QString, QString> statusParts(const StatusPillLook& look)
{
    const qsizetype at = look.text.indexOf(kEllipsis);
    if (look.showsEllipsisBadge && at >= 0) {
        return {look.text.left(at).trimmed(), look.text.mid(at + kEllipsis.size()).trimmed()};
    }
    return {look.text, QString()};
}

double undoChipWidth()
{
    // 6 pt inset, 11 pt symbol and 3.5 pt gap make 20.5 in either case, which is where
    // drawStatusPill starts the title. The last 7 is the right padding: a title 23 wide gives
    // ceil(50.5) = 51.
    const double symbolPart = hasUndoSymbol() ? std::ceil(kUndoSymbol) + 6 + 3.5 : 20.5;
    return std::ceil(shelfTextWidth(undoTitle(), statusPillActionFont()) + symbolPart + 7);
}

// Works from the right: chip, divider, then the message centred in what remains. For 200 x 30 and
// a chip 51 wide, the chip starts at 145, the divider is at 139.5 and A is 118.5. Parts 40 and 20
// wide around the badge take 85, so the group moves in by 17: text from 29, badge at 73.5, second
// part at 94.
StatusPillLayout statusPillLayout(const StatusPillLook& look, const QSizeF& size)
{
    const double W = size.width(), H = size.height();
    StatusPillLayout layout;
    const double chipWidth = undoChipWidth();
    layout.chip = QRectF(W - chipWidth - 4, 3, chipWidth, H - 6);
    layout.dividerX = layout.chip.left() - 5.5;
    // Room for the message, from 12 pt inside the left edge to 9 pt before the divider. It never
    // falls below 10, however narrow the pill.
    const double A = std::max(layout.dividerX - 9, 22.0) - 12;
    const auto [main, second] = statusParts(look);
    const QFont font = statusPillFont();
    double N = 0, B = 0, G = 0, S = 0;
    if (look.showsEllipsisBadge) {
        N = main.isEmpty() ? 0 : 4.5;
        B = kBadge;
        G = second.isEmpty() ? 0 : 4.5;
        S = shelfTextWidth(second, font);
    }
    // The first part gives way first: it gets what is left after the badge, the gaps and the whole
    // second part. The second part shrinks only once the first is down to 0.
    const double M = std::min(shelfTextWidth(main, font), std::max(A - N - B - G - S, 0.0));
    const double S2 = std::min(S, std::max(A - M - N - B - G, 0.0));
    const double o = std::round((A - (N + M + B + G + S2)) / 2);
    const double x0 = 12 + std::max(o, 0.0);
    // One point wider than the text, as slack. The rect is therefore never empty, so mainWidth
    // tells whether there is something to draw; the second part works the same way.
    layout.mainRect = QRectF(x0, 0, M + 1, H);
    layout.mainWidth = M;
    // With no first part showing, its gap goes too and the badge moves to the start.
    const double J = M > 0 ? x0 + N + M : x0;
    if (look.showsEllipsisBadge) {
        layout.badge = QRectF(J, (H - kBadge) / 2, kBadge, kBadge);
    }
    layout.secondRect = QRectF(J + kBadge + G, 0, S2 + 1, H);
    layout.secondWidth = S2;
    return layout;
}

std::optional<QPointF> ellipsisBadgeCenter(const StatusPillLook& look, const QSizeF& size)
{
    // The badge is painted only on a pill with undo, so other looks have no centre to give. The
    // check also guarantees that layout.badge is set before it is dereferenced below.
    if (!look.showsEllipsisBadge || !look.hasUndo || size.width() <= 40 || size.height() <= 16) {
        return std::nullopt;
    }
    const StatusPillLayout layout = statusPillLayout(look, size);
    return QPointF(layout.badge->left() + 8, size.height() / 2);
}

// Returns the width to use, cut to the available room, and the uncut wish. A first value below the
// second means the message may be truncated.
std::pair<double, double> statusPillPreferredWidth(const StatusPillLook& look, double available)
{
    const QFont font = statusPillFont();
    const auto [main, second] = statusParts(look);
    double preferred = 0;
    if (!look.hasUndo) {
        preferred = std::max(shelfTextWidth(main, font) + 24, 64.0);
    } else {
        double F = 0;
        if (look.showsEllipsisBadge) {
            F = (second.isEmpty() ? 0 : 4.5) + (main.isEmpty() ? 16 : 20.5) + shelfTextWidth(second, font);
        }
        // Half a point more than the layout takes up. Parts 40 and 20 wide, a badge and a chip of
        // 51 give 167; at that width the layout has 85.5 for a message of 85.
        preferred = std::max(shelfTextWidth(main, font) + 12 + F + 9 + 1 + 5 + undoChipWidth() + 4, 120.0);
    }
    return {std::min(available, preferred), preferred};
}

// Paints at the frame's own position, whereas drawStatusPill paints from the origin and relies on
// the caller to have moved the painter.
void drawStatusPillShadow(QPainter& painter, const QRectF& frame, bool dark)
{
    drawCachedShadow(painter, {ShadowShape::Kind::capsule, frame.size(), frame.height() / 2}, frame.topLeft(), 4,
                     QPointF(0, 1), blackAlpha(dark ? 0.22 : 0.10));
}

void drawStatusPill(QPainter& painter, const StatusPillLook& look, const QSizeF& size)
{
    const double W = size.width(), H = size.height();
    const QRectF bounds(QPointF(), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath pill = capsulePath(bounds);
    painter.fillPath(pill, look.dark ? srgb(43, 45, 50, 0.97) : whiteAlpha(0.96));
    const QColor ink = textColour(look.dark);
    const QFont font = statusPillFont();
    // Without undo there is no chip, badge or hover look: the unsplit text is centred between 12
    // pt margins.
    if (!look.hasUndo) {
        const QRectF rect(12, 0, std::max(W - 24, 0.0), H);
        if (!look.text.isEmpty() && !rect.isEmpty()) {
            skin::drawTruncatedLine(painter, pillText(look.text, font, ink, look.dark), Qt::AlignHCenter, rect);
        }
        painter.restore();
        return;
    }
    if (look.hot || look.pressed) {
        // Pressed wins over hot. The chip gets a second, stronger wash further down, on top of
        // this one.
        const double a = look.pressed ? (look.dark ? 0.11 : 0.09) : (look.dark ? 0.06 : 0.045);
        painter.fillPath(pill, look.dark ? whiteAlpha(a) : foundation::withAlphaScaled(skin::paletteAccentBlue(), a));
    }
    const StatusPillLayout layout = statusPillLayout(look, size);
    const QColor accent = accentColour(look.dark);
    if (look.pressed || look.hot) {
        painter.fillPath(capsulePath(layout.chip), foundation::withAlphaScaled(accent, look.pressed ? 0.22 : 0.13));
    }
    painter.setPen(QPen(foundation::withAlphaScaled(ink, 0.16), 1));
    painter.drawLine(QPointF(layout.dividerX, H / 2 - 6), QPointF(layout.dividerX, H / 2 + 6));
    const QImage symbol = shelfSymbol(QStringLiteral("arrow.uturn.backward"), kUndoSymbol, accent, paintScale(painter));
    if (!symbol.isNull()) {
        painter.drawImage(QRectF(layout.chip.left() + 6, (H - kUndoSymbol) / 2, kUndoSymbol, kUndoSymbol), symbol);
    }
    const skin::StyledText title = pillText(undoTitle(), statusPillActionFont(), accent, false);
    const double titleWidth = shelfTextWidth(undoTitle(), statusPillActionFont());
    // Its start must match the sum in undoChipWidth; the 2 pt of slack comes out of the chip's 7
    // pt right padding.
    const QRectF titleRect(layout.chip.left() + 6 + symbolWidth() + 3.5, 0, titleWidth + 2, H);
    skin::drawTruncatedLine(painter, title, Qt::AlignLeft, titleRect);

    // The same split the layout used, so the texts belong to its rects.
    const auto [main, second] = statusParts(look);
    if (!main.isEmpty() && layout.mainWidth > 0) {
        skin::drawTruncatedLine(painter, pillText(main, font, ink, look.dark), Qt::AlignLeft, layout.mainRect);
    }
    if (layout.badge) {
        const QRectF& badge = *layout.badge;
        painter.fillPath(ovalPath(badge), look.dark ? srgb(62, 65, 73) : srgb(235, 239, 246));
        painter.setPen(QPen(look.dark ? whiteAlpha(0.14) : blackAlpha(0.10), 0.75));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(badge.adjusted(0.4, 0.4, -0.4, -0.4));
        // Three dots stand in for the ellipsis character, spanning 8.7 pt of the 16 pt badge.
        for (double dx : {-3.4, 0.0, 3.4}) {
            const QPointF c(badge.center().x() + dx, badge.center().y());
            painter.fillPath(ovalPath(QRectF(c.x() - 0.95, c.y() - 0.95, 1.9, 1.9)), ink);
        }
    }
    if (!second.isEmpty() && layout.secondWidth > 0) {
        skin::drawTruncatedLine(painter, pillText(second, font, ink, look.dark), Qt::AlignLeft, layout.secondRect);
    }
    painter.restore();
}

// Paints one moment of two widening rings around centre. The first runs from 0.08 to 1.63 and the
// second from 0.92 to 2.60, so they overlap for a while; outside those times nothing is drawn.
void drawUndoEcho(QPainter& painter, QPointF centre, double elapsed)
{
    struct Ring {
        double delay, duration, peak, lineWidth, endScale;
    };
    static const Ring rings[] = {{0.08, 1.55, 0.92, 2.0, 1.9}, {0.92, 1.68, 0.72, 1.65, 1.94}};
    for (const Ring& ring : rings) {
        const double t = elapsed - ring.delay;
        if (t < 0 || t >= ring.duration) {
            continue;
        }
        // The whole ring runs on one quick-out curve: scale, opacity and line width alike.
        const double e = cubicTiming(0.2, 0.92, 0.34, 1, t / ring.duration);
        // The keys are positions on the eased curve, not in time. For the first ring at e = 0.14,
        // opacity peaks at 0.92, with scale 1.126 and line width 1.804.
        const double opacity = ring.peak * keyframeValue({0, 0.14, 0.36, 0.7, 1}, {0, 1, 0.86, 0.42, 0}, e);
        if (opacity <= 0.003) {
            continue;
        }
        const double scale = 1 + (ring.endScale - 1) * e;
        const double width = ring.lineWidth + (0.6 - ring.lineWidth) * e;
        // A 16 pt circle in a 21 pt square painted with the brand gradient, scaled as one.
        QLinearGradient gradient(QPointF(-10.5 + 0.05 * 21, -10.5 + 0.15 * 21),
                                 QPointF(-10.5 + 0.95 * 21, -10.5 + 0.85 * 21));
        const double stops[] = {0, 0.28, 0.55, 0.8, 1};
        const QColor colours[] = {skin::paletteTeal(), skin::paletteBlue(), skin::palettePurple(),
                                  skin::paletteOrange(), skin::paletteAmber()};
        for (int i = 0; i < 5; ++i) {
            gradient.setColorAt(stops[i], colours[i]);
        }
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(centre);
        // Scales the pen as well as the circle: the first ring ends with radius 15.2 and a line of
        // 0.6 x 1.9 = 1.14.
        painter.scale(scale, scale);
        // Multiplied into the painter's opacity, so a caller that is fading the pill fades the
        // rings too.
        painter.setOpacity(painter.opacity() * opacity);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(gradient), width));
        painter.drawEllipse(QPointF(), 8, 8);
        painter.restore();
    }
}

} // namespace vq::shelf
