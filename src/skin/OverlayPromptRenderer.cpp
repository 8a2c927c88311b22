/*
 * Draws a prompt row into a rectangle: it tokenizes the text, picks the regular or compact layout
 * by the width at hand, shrinks a row that is still too wide, and paints each placed piece in the
 * colours of its role. Positions come from the layout relative to the row's start; this code adds
 * the start and the vertical centre. Clip, scale and pen changes are enclosed in a save and
 * restore of the painter.
 */
#include "skin/OverlayPromptRenderer.h"

#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/StyledText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vq::skin::prompt {

namespace {

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// The colours of one look.
struct Colours {
    QColor fill, border, label;
};

Colours keyColours(Role role, bool dark)
{
    switch (role) {
    case Role::primaryKey:
        return dark ? Colours{white(0.95), Qt::transparent, rgbColor(0x12141A)}
                    : Colours{rgbColor(0x1A202C, 0.92), Qt::transparent, white(0.98)};
    case Role::escapeKey:
        return dark ? Colours{white(0.075), white(0.12), white(0.66)}
                    : Colours{rgbColor(0x0F172A, 0.045), rgbColor(0x0F172A, 0.085), rgbColor(0x384252, 0.68)};
    // Secondary keys land here, as does a role that is not a key cap.
    default:
        return dark ? Colours{white(0.1), white(0.16), white(0.8)}
                    : Colours{rgbColor(0x0F172A, 0.062), rgbColor(0x0F172A, 0.11), rgbColor(0x2A3240, 0.82)};
    }
}

QColor runColour(Role role, bool dark)
{
    switch (role) {
    case Role::primaryText:
        return dark ? white(0.98) : rgbColor(0x141A26, 0.96);
    case Role::tailText:
    case Role::secondaryText:
        return dark ? white(0.64) : rgbColor(0x343E4E, 0.68);
    case Role::escapeText:
        return dark ? white(0.52) : rgbColor(0x404A5A, 0.56);
    case Role::separator:
        return dark ? white(0.32) : rgbColor(0x2A3240, 0.32);
    case Role::divider:
        return dark ? white(0.16) : rgbColor(0x0F172A, 0.12);
    default:
        return keyColours(role, dark).label;
    }
}

double roundHalf(double value)
{
    // Snaps to the nearest half unit: 10.3 doubles to 20.6, rounds to 21 and gives 10.5.
    return std::round(value * 2.0) / 2.0;
}

// The baseline that centres the run's visible glyphs on midY.
double centredBaseline(const StyledText& run, double midY)
{
    const QRectF ink = glyphBounds(run);
    // A run without visible glyphs has no ink to centre, so half the capital height of its font
    // stands in. The run must not be empty here; drawRun returns before that.
    if (ink.isEmpty()) {
        return midY + QFontMetricsF(run.runs().first().font).capHeight() / 2;
    }
    return midY - ink.center().y();
}

// Draws a run so its glyphs' centre is at x (or its origin at x when centred is false).
void drawRun(QPainter& painter, const QString& text, const QFont& font, const QColor& colour, double x, double midY,
             bool centred)
{
    const StyledText run(text, font, colour);
    if (run.isEmpty()) {
        return;
    }
    if (centred) {
        // Glyph bounds are relative to the run's origin, so subtracting their centre puts the ink,
        // not the advance box, on x.
        x -= glyphBounds(run).center().x();
    }
    drawLine(painter, run, QPointF(x, centredBaseline(run, midY)));
}

} // namespace

void draw(const QString& text, bool dark, QPainter& painter, const QRectF& rect, double fontSize)
{
    const QList<Segment> segments = tokenize(text);
    if (segments.isEmpty()) {
        return;
    }
    const Metrics regular(false, fontSize);
    const PromptRow regularRow = layoutRow(segments, regular);
    // The extra 1 tolerates small rounding differences: a regular row that needs 133 is still used
    // in a rectangle 132 wide.
    const bool useRegular = 2 * regular.horizontalPadding + regularRow.width <= rect.width() + 1;
    const Metrics compact(true, fontSize);
    const Metrics& m = useRegular ? regular : compact;
    const PromptRow row = useRegular ? regularRow : layoutRow(segments, compact);
    const double w = row.width;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any scaling, so the 4 unit margin is measured in the caller's coordinates.
    painter.setClipRect(rect.adjusted(4, 0, -4, 0), Qt::IntersectClip);
    // Only 1.5 paddings are reserved here against 2 in the fit test, so a compact row slightly
    // over its full padding is not scaled yet.
    const double available = std::max(rect.width() - 1.5 * m.horizontalPadding, 20.0);
    if (available < w) {
        // A rectangle 200 wide leaves 181.25 for a compact row. Content of 200 is scaled to about
        // 0.906; content of 300 would need 0.604, stops at 0.72 and loses its ends to the clip.
        const double scale = std::max(available / w, 0.72);
        // Moving the centre to the origin and back makes the row shrink around the middle of the
        // rectangle.
        painter.translate(rect.center());
        painter.scale(scale, scale);
        painter.translate(-rect.center());
    }
    // A row with a key cap at its left end and plain text at its right is shifted 1.5 to the left.
    // The calls to first() and last() rely on tokenize giving no empty segments.
    const bool nudged =
        segments.first().first().kind == Token::Kind::key && segments.last().last().kind == Token::Kind::text;
    const double start = roundHalf(rect.center().x() - w / 2 + (nudged ? -1.5 : 0));
    const double midY = rect.center().y();

    for (const PlacedItem& item : row.items) {
        const double x = start + item.x;
        if (item.role == Role::divider) {
            // Puts the hairline in the middle of a whole unit: x of 111.2 becomes 111.5.
            const double at = std::round(x) + 0.5;
            QPen pen(runColour(Role::divider, dark), 0.75);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(at, midY - 6.5), QPointF(at, midY + 6.5));
        } else if (item.isKeyCap()) {
            const bool primary = item.role == Role::primaryKey;
            const double height = primary ? m.primaryKeyHeight : m.secondaryKeyHeight;
            const double radius = primary ? m.primaryKeyRadius : m.secondaryKeyRadius;
            // Only the cap's top is snapped: with midY 20 and height 21.5, 9.25 becomes 9.5. The
            // label stays centred on midY.
            const QRectF cap(x, roundHalf(midY - height / 2), item.width, height);
            const Colours colours = keyColours(item.role, dark);
            painter.fillPath(continuousRoundedRectPath(cap, radius), colours.fill);
            if (!primary) {
                // The inset of 0.35 keeps the 0.65 wide border inside the cap's fill.
                painter.strokePath(
                    continuousRoundedRectPath(cap.adjusted(0.35, 0.35, -0.35, -0.35), std::max(radius - 0.35, 1.0)),
                    QPen(colours.border, 0.65));
            }
            drawRun(painter, item.text, item.font, colours.label, cap.center().x(), midY, true);
        } else if (item.role == Role::separator) {
            drawRun(painter, item.text, item.font, runColour(item.role, dark), x + item.width / 2, midY, true);
        } else {
            // Text starts at its origin because the layout measured advances from there; centring
            // by ink would change the gaps.
            drawRun(painter, item.text, item.font, runColour(item.role, dark), x, midY, false);
        }
    }
    painter.restore();
}

} // namespace vq::skin::prompt
