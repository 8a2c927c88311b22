/*
 * Paints the island's row for a scrolling capture. drawScrolling gets one layout from the shared
 * sizes object and hands each helper its rectangle, so no helper chooses its own place. The
 * buttons read hover and press state through their ids and centre their content using widths
 * measured in the fonts they draw with. Those widths and paddings mirror the sums in
 * scrollingLayout, so a change on one side needs the same change on the other.
 */
#include "island/IslandScrollingDrawing.h"

#include "foundation/Localized.h"
#include "island/IslandPrimitives.h"
#include "skin/Palette.h"
#include "skin/RoundedRectPath.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace vq::island {

namespace {

using B = IslandButtonID;
constexpr auto kSemibold = QFont::DemiBold;

const QColor kSky = hexColor(0x38BDF8);

void drawStatusDot(IslandDrawContext& c, const ScrollingState& s, const QRectF& Dt)
{
    if (s.paused) {
        // The bars run from -3.2 to -1.1 and from 1.1 to 3.2 around the centre, a symmetric pair
        // with a gap of 2.2.
        for (const double dx : {-3.2, -3.2 + 4.3}) {
            QPainterPath bar;
            bar.addRoundedRect(QRectF(Dt.center().x() + dx, Dt.center().y() - 3.6, 2.1, 7.2), 1, 1);
            c.p.fillPath(bar, kSky);
        }
        return;
    }
    // The live area is 2 larger than the dot on each side to hold the halo, which reaches out 0.99
    // at phase 0 and 1.71 at phase 1. Dt is captured by value and the phase is read from dc, so
    // the callback leans on no local of this function.
    c.live(Dt.adjusted(-2, -2, 2, 2), [Dt](IslandDrawContext& dc) {
        const double p = dc.in.pulsePhase;
        const double g = 0.45 * (1.6 * p + 2.2);
        dc.p.save();
        dc.p.setPen(Qt::NoPen);
        dc.p.setBrush(foundation::withAlpha(kSky, 0.18 + 0.24 * p));
        dc.p.drawEllipse(Dt.adjusted(-g, -g, g, g));
        dc.p.setBrush(kSky);
        dc.p.drawEllipse(Dt.adjusted(0.35, 0.35, -0.35, -0.35));
        dc.p.restore();
    });
}

void drawActivityBar(IslandDrawContext& c, const ScrollingState& s, const QRectF& R)
{
    fillCapsule(c.p, R, c.dividerColor());
    // At least as wide as it is tall, so the fill keeps round ends: on a 26 by 4.5 bar the minimum
    // tenth gives 2.6, which is raised to 4.5, while a half gives 13.
    const double filled = std::max(R.height(), R.width() * scrollingActivityFraction(s.frames, s.height));
    c.p.save();
    c.p.setClipPath(capsulePath(QRectF(R.left(), R.top(), filled, R.height())), Qt::IntersectClip);
    // The gradient spans the whole track and the clip reveals part of it, so the colours stay in
    // place as the fill grows.
    fillAngledGradient(c.p, R, 0, skin::brandGradient(1));
    c.p.restore();
}

// The small key cap inside the scrolling buttons.
void drawInlineKey(IslandDrawContext& c, const QString& key, const QRectF& K, const QColor& fill, const QColor& text)
{
    c.p.fillPath(skin::continuousRoundedRectPath(K, 4), fill);
    drawTextLine(c, key, IslandFont::system(9.5, kSemibold), text, TextAlign::center, K);
}

void drawPauseButton(IslandDrawContext& c, const ScrollingState& s, const QRectF& P)
{
    const B id = B::plain(B::scrollingPause);
    const bool pr = c.isPressed(id), hv = c.isHovered(id);
    QColor text;
    if (s.paused) {
        const double a = pr ? 0.9 : hv ? 1.0 : 0.96;
        c.p.save();
        c.p.setClipPath(capsulePath(P), Qt::IntersectClip);
        fillAngledGradient(c.p, P, 0, {{0, foundation::withAlpha(kSky, a)}, {1, hexColor(0x0EA5E9, a)}});
        c.p.restore();
        strokeInset(c.p, P, 0.5, (P.height() - 1) / 2, foundation::withAlpha(Qt::white, 0.32), 0.8);
        text = Qt::white;
    } else {
        fillCapsule(c.p, P, pr ? c.tint(0.16, 0.24) : hv ? c.tint(0.12, 0.18) : c.tint(0.08, 0.13));
        strokeInset(c.p, P, 0.5, (P.height() - 1) / 2, c.tint(0.14, 0.16), 0.8);
        text = c.primaryText();
    }
    const QString title =
        s.paused ? foundation::localized(QStringLiteral("开始")) : foundation::localized(QStringLiteral("暂停"));
    const QString key = foundation::localized(QStringLiteral("空格"));
    const double kw = c.sizes.textWidth(key, IslandFont::system(9.5, kSemibold)) + 8;
    const double tw = c.sizes.textWidth(title, IslandFont::system(11.5, kSemibold));
    const QImage image = symbol(c, s.paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"), 9.5, text);
    // A missing icon still reserves 9.5, so the title and key stay in position.
    const double iw = image.isNull() ? 9.5 : symbolSize(image).width();
    // Centres icon, gap 4, title, gap 5 and key as one group. Widths of 9.5, 24 and 28 make 70.5,
    // so it starts 35.25 left of the centre before rounding.
    const double x0 = roundPoint(P.center().x() - (4 + iw + tw + 5 + kw) / 2);
    drawSymbol(c, image, QPointF(x0, roundPoint(P.center().y() - symbolSize(image).height() / 2)));
    drawLabel(c, title, text, true, TextAlign::left, QRectF(x0 + iw + 4, P.top(), tw + 2, P.height()), 11.5);
    const QRectF K(x0 + iw + 4 + tw + 5, roundPoint(P.center().y() - 7.5), kw, 15);
    drawInlineKey(c, key, K, s.paused ? foundation::withAlpha(Qt::white, 0.22) : c.tint(0.11, 0.14),
                  s.paused ? foundation::withAlpha(Qt::white, 0.95) : c.secondaryText());
}

// The selected chip ignores hover and press; the others have no background until hovered or
// pressed.
void drawSpeedChip(IslandDrawContext& c, const ScrollingState& s, ScrollAutoSpeed speed, const QRectF& Q)
{
    const B id = B::speed(speed);
    QColor text;
    if (speed == s.speed) {
        c.p.save();
        c.p.setClipPath(capsulePath(Q), Qt::IntersectClip);
        fillAngledGradient(c.p, Q, 0, skin::brandGradient(1));
        // A veil over the gradient, white in the light theme and black in the dark one, painted
        // while the clip still holds it to the capsule.
        c.p.fillRect(Q, c.light ? foundation::withAlpha(Qt::white, 0.12) : foundation::withAlpha(Qt::black, 0.22));
        c.p.restore();
        strokeInset(c.p, Q, 0.5, (Q.height() - 1) / 2, foundation::withAlpha(Qt::white, c.light ? 0.36 : 0.28), 0.9);
        text = Qt::white;
    } else {
        if (c.isPressed(id)) {
            fillCapsule(c.p, Q, c.tint(0.14, 0.22));
        } else if (c.isHovered(id)) {
            fillCapsule(c.p, Q, c.tint(0.08, 0.13));
        }
        text = c.light ? hexColor(0x26303E, 0.68) : foundation::withAlpha(Qt::white, 0.68);
    }
    drawDigitsLine(c, scrollSpeedLabel(speed), text, TextAlign::center, Q, 11);
}

// The fill runs against the theme, dark on light and light on dark, with the text in the opposite
// tone.
void drawDoneButton(IslandDrawContext& c, const QRectF& D)
{
    const B id = B::plain(B::scrollingDone);
    const bool pr = c.isPressed(id), hv = c.isHovered(id);
    QColor fill;
    if (c.light) {
        fill = pr ? hexColor(0x1A222E) : hv ? hexColor(0x323E4E) : hexColor(0x26303E);
    } else {
        fill = pr ? skin::paletteSilver() : hv ? blended(skin::paletteMist(), Qt::black, 0.06) : skin::paletteMist();
    }
    fillCapsule(c.p, D, fill);
    const QColor text = c.light ? QColor(Qt::white) : skin::paletteInk();
    const QString title = foundation::localized(QStringLiteral("完成"));
    const QString key = QStringLiteral("⏎");
    const double tw = c.sizes.textWidth(title, IslandFont::system(11.5, kSemibold));
    const double kw = c.sizes.textWidth(key, IslandFont::system(9.5, kSemibold)) + 7;
    // The layout makes this button 16 wider than title, gap and key together, which leaves 8 at
    // each end.
    const double x0 = roundPoint(D.center().x() - (tw + 4 + kw) / 2);
    drawLabel(c, title, text, true, TextAlign::left, QRectF(x0, D.top(), tw + 2, D.height()), 11.5);
    const QRectF K(x0 + tw + 4, roundPoint(D.center().y() - 7.5), kw, 15);
    drawInlineKey(c, key, K, c.light ? foundation::withAlpha(Qt::white, 0.18) : foundation::withAlpha(Qt::black, 0.10),
                  foundation::withAlpha(text, 0.84));
}

} // namespace

double scrollingActivityFraction(int frames, int height)
{
    // The count and the height compete and the further one wins: 30 frames and 16000 pixels give
    // max(0.25, 0.5), so half. The double divisors keep the integer arguments from being divided
    // as whole numbers.
    return std::min(1.0, std::max(0.1, std::max(frames / 120.0, height / 32000.0)));
}

void drawScrolling(IslandDrawContext& c, const ScrollingState& s)
{
    // A null image counts as no thumbnail, so the layout reserves no slot for it.
    const bool hasThumbnail = s.thumbnail && !s.thumbnail->isNull();
    const auto l = c.sizes.scrollingLayout(s.frames, hasThumbnail, c.content);
    if (hasThumbnail && l.thumbnailRect) {
        drawThumbnail(c, *s.thumbnail, *l.thumbnailRect, 3.5, 0.7);
    }
    drawStatusDot(c, s, l.dotRect);
    drawDigitsLine(c, framesText(s.frames), c.primaryText(), TextAlign::left, l.framesTextRect, 12);
    drawActivityBar(c, s, l.activityBarRect);
    drawDivider(c, l.statusDividerX);
    drawPauseButton(c, s, l.pauseRect);
    for (const auto& [speed, rect] : l.speedChips) {
        drawSpeedChip(c, s, speed, rect);
    }
    drawDivider(c, l.speedDividerX);
    drawDoneButton(c, l.doneRect);
    drawPillButton(c, B::plain(B::scrollingCancel), {}, QStringLiteral("xmark"), l.closeRect);
}

} // namespace vq::island
