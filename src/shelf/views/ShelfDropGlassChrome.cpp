/*
 * Paints the whole overlay in one pass from back to front: background, glow, outer border, slot,
 * corner marks, then icon and text. The stored flags choose colours and parts, and the phase alone
 * drives the motion, so the same state gives the same picture. Slot position and content come from
 * two free functions that depend only on sizes.
 */
#include "shelf/views/ShelfDropGlassChrome.h"

#include "foundation/Localized.h"
#include "skin/AngledGradient.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"
#include "skin/TruncatedLine.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vq::shelf {

namespace {

QColor rgb(int r, int g, int b, double a = 1)
{
    QColor c(r, g, b);
    c.setAlphaF(float(a));
    return c;
}

QColor white(double a)
{
    return rgb(255, 255, 255, a);
}

double roundAway(double v)
{
    return std::round(v); // std::round rounds halves away from zero
}

// Turns a line into a clip region, so that a gradient filled over a larger area shows only along
// that line. It narrows the painter's current clip, so callers save the painter before and restore
// it after.
void strokeClip(QPainter& p, const QPainterPath& path, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(4);
    p.setClipPath(stroker.createStroke(path), Qt::IntersectClip);
}

void drawLine(QPainter& p, const QString& text, const QFont& font, const QColor& color, const QRectF& rect)
{
    skin::drawTruncatedLine(p, skin::StyledText(text, font, color), Qt::AlignHCenter, rect);
}

} // namespace

QRectF dropGlassSlot(QSizeF bounds, std::optional<QRectF> slotRect)
{
    if (slotRect && slotRect->width() >= 96 && slotRect->height() >= 48) {
        return *slotRect;
    }
    const double W = bounds.width();
    const double H = bounds.height();
    // For bounds of 300 x 120 without a usable slot: h = 72, w = 212, x = 150 - 106 = 44. The
    // centred y would be 24 + 10 = 34, which the minimum raises to 36.
    const double h = std::min(std::max(H - 48, 44.0), 88.0);
    const double w = std::min(std::max(W - 36, 120.0), 212.0);
    const double y = std::max(roundAway((H - h) / 2 + 10), 36.0);
    const double x = roundAway(W / 2 - w / 2);
    return QRectF(x, y, w, h);
}

DropGlassSlotContent dropGlassSlotContent(double slotHeight)
{
    DropGlassSlotContent content;
    // The height passed in includes the targeted growth of 3 pt. A slot 88 high shows a 28 pt icon
    // and no subtitle; targeted it is 91 high and gets the 32 pt icon and the subtitle.
    content.icon = slotHeight >= 76;
    content.iconDiameter = content.icon ? (slotHeight >= 90 ? 32 : 28) : 0;
    content.subtitle = slotHeight >= 90;
    return content;
}

ShelfDropGlassChrome::ShelfDropGlassChrome(QWidget* parent) : skin::FlippedView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShelfDropGlassChrome::paintEvent(QPaintEvent*)
{
    const double W = width();
    const double H = height();
    if (W <= 20 || H <= 20) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradients' angle in degrees: 52 per second, a full turn in about 6.9 s.
    const double A = std::fmod(52 * m_phase, 360.0);
    // A pulse between 0 and 1 with a period of about 2.4 s; at phase 0 it stands at 0.5.
    const double P = 0.5 + 0.5 * std::sin(2.6 * m_phase);
    // The icon's vertical shift, at most 1.4 pt. It is 0 at phase 0, so the icon does not jump
    // when the shimmer starts, and it moves up first.
    const double B = m_targeted ? -1.4 * std::sin(2.6 * m_phase) : 0;
    const QRectF bounds(0, 0, W, H);
    const QPainterPath outline = skin::continuousRoundedRectPath(bounds, 24);
    // Stays in force for the rest of the paint, so the glow and the slot's shadow cannot spill
    // past the panel's rounded corners.
    p.setClipPath(outline);

    if (m_opaqueFallback) {
        p.fillRect(bounds, m_dark ? rgb(43, 45, 50, 0.97) : rgb(244, 247, 252));
    } else {
        QLinearGradient background(W / 2, 0, W / 2, H);
        if (m_dark) {
            background.setColorAt(0, rgb(24, 27, 36, m_targeted ? 0.28 : 0.16));
            background.setColorAt(1, rgb(14, 16, 22, 0.06));
        } else {
            background.setColorAt(0, white(m_targeted ? 0.18 : 0.10));
            background.setColorAt(1, white(0.02));
        }
        p.fillRect(bounds, background);
    }

    const QRectF S = dropGlassSlot(bounds.size(), m_slotRect);
    if (!m_opaqueFallback) {
        // Targeted, the strength swings between 0.14 and 0.20, and is 0.17 when still.
        const double g = m_targeted ? 0.14 + 0.06 * P : 0.06;
        // The radius follows the slot's longer side: 212 gives 243.8. Small slots still get 110.
        QRadialGradient glow(S.center(), std::max(1.15 * std::max(S.width(), S.height()), 110.0), S.center(), 4);
        glow.setColorAt(0, rgb(104, 142, 255, g));
        glow.setColorAt(0.48, rgb(178, 132, 250, 0.65 * g));
        glow.setColorAt(1, rgb(82, 210, 198, 0));
        p.fillRect(bounds, glow);
    }

    // The inset leaves room for half the line, 0.575 pt at the wider width, so the clip does not
    // shave it. The radius shrinks by the same 0.6 to keep the curves parallel.
    const QPainterPath border = skin::continuousRoundedRectPath(bounds.adjusted(0.6, 0.6, -0.6, -0.6), 23.4);
    if (!m_targeted || m_opaqueFallback) {
        p.setPen(QPen(white(m_dark ? 0.14 : 0.42), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(border);
    } else {
        p.save();
        strokeClip(p, border, 1.15);
        p.fillRect(bounds, skin::angledGradient(bounds, 315 + A, skin::brandGradient(m_dark ? 0.44 : 0.52)));
        p.restore();
    }

    // Only the drawn slot grows when targeted; the glow above stays on S. All that follows, the
    // content's choice included, measures the grown slot.
    const QRectF slot = m_targeted ? S.adjusted(-1.5, -1.5, 1.5, 1.5) : S;
    // A slot 60 high gets a radius of 14.4; from about 67 high it stays at 16.
    const double r = std::min(0.24 * slot.height(), 16.0);
    const QPainterPath body = skin::continuousRoundedRectPath(slot, r);
    if (m_targeted) {
        // The slot's soft shadow, 2 pt lower and blurred by a few stacked fills.
        const QColor shadow = m_dark ? rgb(92, 130, 255, 0.26) : rgb(86, 124, 244, 0.18);
        // Fills spread by 9, 6 and 3 pt, each with a quarter of the shadow's alpha. They overlap
        // towards the slot: in dark, 0.065 at the rim builds up to about 0.18 under all three.
        for (int i = 3; i >= 1; --i) {
            QColor c = shadow;
            c.setAlphaF(shadow.alphaF() / 4);
            p.fillPath(skin::continuousRoundedRectPath(slot.translated(0, 2).adjusted(-3 * i, -3 * i, 3 * i, 3 * i),
                                                       r + 3 * i),
                       c);
        }
    }
    QColor fill;
    if (m_opaqueFallback) {
        fill = m_dark ? rgb(42, 46, 56) : rgb(250, 252, 255);
    } else if (m_dark) {
        fill = white(m_targeted ? 0.075 : 0.04);
    } else {
        fill = white(m_targeted ? 0.44 : 0.26);
    }
    p.fillPath(body, fill);

    p.save();
    // The radius follows the inset but does not fall below 4, so very low slots keep rounded
    // corners.
    strokeClip(p, skin::continuousRoundedRectPath(slot.adjusted(0.65, 0.65, -0.65, -0.65), std::max(r - 0.65, 4.0)),
               m_targeted ? 1.45 : 1.05);
    if (m_targeted) {
        const QRectF over = slot.adjusted(-8, -8, 8, 8);
        p.fillRect(over, skin::angledGradient(over, 320 + A, skin::brandGradient(m_dark ? 0.9 : 0.86)));
    } else {
        const QGradientStops stops = m_dark ? QGradientStops{{0, rgb(156, 178, 242, 0.44)}, {1, white(0.16)}}
                                            : QGradientStops{{0, rgb(104, 136, 232, 0.42)}, {1, white(0.62)}};
        p.fillRect(slot, skin::angledGradient(slot, 90, stops));
    }
    // Drops the line-shaped clip; otherwise the marks, icon and text would show only where they
    // cross the border. The panel's clip remains.
    p.restore();

    if (m_targeted && slot.width() >= 110 && slot.height() >= 64) {
        // The marks breathe with the pulse, between 6.5 and 7.7 pt inside the slot.
        const double inset = 6.5 + 1.2 * P;
        const QRectF R = slot.adjusted(inset, inset, -inset, -inset);
        QPainterPath marks;
        const double l = R.left(), t = R.top(), rr = R.right(), b = R.bottom();
        // Four separate corner curves, each reaching 7.5 pt along both sides. They are open, so
        // they are stroked and not filled.
        marks.moveTo(l, t + 7.5);
        marks.cubicTo(l, t + 1.35, l + 1.35, t, l + 7.5, t);
        marks.moveTo(rr - 7.5, t);
        marks.cubicTo(rr - 1.35, t, rr, t + 1.35, rr, t + 7.5);
        marks.moveTo(l, b - 7.5);
        marks.cubicTo(l, b - 1.35, l + 1.35, b, l + 7.5, b);
        marks.moveTo(rr - 7.5, b);
        marks.cubicTo(rr - 1.35, b, rr, b - 1.35, rr, b - 7.5);
        QPen pen(m_dark ? rgb(198, 214, 255, 0.68) : rgb(76, 114, 236, 0.62), 1.35);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(marks, pen);
    }

    const QString title =
        foundation::localized(m_targeted ? QStringLiteral("松手即挂上") : QStringLiteral("拖到这里挂上"));
    const QColor T = m_dark ? rgb(241, 242, 245) : rgb(55, 66, 82);
    const QFont titleFont = skin::interfaceFont(12, QFont::DemiBold);
    const DropGlassSlotContent content = dropGlassSlotContent(slot.height());
    if (!content.icon) {
        drawLine(p, title, titleFont, T, slot.adjusted(8, 0, -8, 0));
        // Everything below is laid out from the icon's diameter, which is 0 here, so a low slot
        // ends with its title alone.
        return;
    }
    const double d = content.iconDiameter;
    // The 22 is a 5 pt gap and the 17 pt title line. A slot 91 high gives 32 + 22 + 14 = 68,
    // centred with about 11.5 pt above and below.
    const double block = d + 22 + (content.subtitle ? 14 : 0);
    const double blockTop = roundAway(slot.center().y() - block / 2);
    // The shift B applies to the icon alone, and the plus, ring and star follow its rectangle. The
    // text is placed from blockTop and stays still.
    const QRectF icon(roundAway(slot.center().x() - d / 2), blockTop + B, d, d);
    QPainterPath circle;
    circle.addEllipse(icon);
    const double iconAlpha = m_targeted ? (m_dark ? 0.34 : 0.24) : (m_dark ? 0.20 : 0.14);
    p.fillPath(circle, skin::angledGradient(icon, 315 + A, skin::brandGradient(iconAlpha)));
    const QColor ring =
        m_dark ? rgb(184, 204, 255, m_targeted ? 0.42 : 0.22) : rgb(92, 128, 240, m_targeted ? 0.36 : 0.20);
    p.setPen(QPen(ring, 1));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the ring stays inside the filled circle.
    p.drawEllipse(icon.adjusted(0.5, 0.5, -0.5, -0.5));
    const QPointF c = icon.center();
    const double half = m_targeted ? 5.8 : 5.0;
    QPen plus(m_dark ? rgb(232, 240, 255) : rgb(56, 92, 216), 1.85);
    plus.setCapStyle(Qt::RoundCap);
    p.setPen(plus);
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
    if (m_targeted) {
        // Centred up and to the right of the plus. Control points only 0.4 pt from the centre pull
        // each side inwards, which leaves four tips 2.4 pt out.
        const double cx = c.x() + 6.2;
        const double cy = c.y() - 6.2;
        QPainterPath star;
        star.moveTo(cx, cy - 2.4);
        star.cubicTo(cx + 0.4, cy - 0.4, cx + 0.4, cy - 0.4, cx + 2.4, cy);
        star.cubicTo(cx + 0.4, cy + 0.4, cx + 0.4, cy + 0.4, cx, cy + 2.4);
        star.cubicTo(cx - 0.4, cy + 0.4, cx - 0.4, cy + 0.4, cx - 2.4, cy);
        star.cubicTo(cx - 0.4, cy - 0.4, cx - 0.4, cy - 0.4, cx, cy - 2.4);
        p.fillPath(star, m_dark ? rgb(192, 168, 255) : rgb(126, 104, 242));
    }
    const double titleTop = blockTop + d + 5;
    drawLine(p, title, titleFont, T, QRectF(slot.left() + 6, titleTop, slot.width() - 12, 17));
    if (content.subtitle) {
        QColor sub = T;
        sub.setAlphaF(0.58f);
        drawLine(p, foundation::localized(QStringLiteral("支持图片 · 视频 · 文件")), skin::interfaceFont(10), sub,
                 QRectF(slot.left() + 6, titleTop + 16, slot.width() - 12, 14));
    }
}

} // namespace vq::shelf
