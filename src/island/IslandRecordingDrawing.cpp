/*
 * Draws the island while a recording runs, is paused or is being saved. drawRecording picks one of
 * three layouts with recordingForm: a floating bar when there is no notch, otherwise two wings
 * beside the notch, with a row of buttons below them in the expanded form. Both notch forms share
 * the left wing and differ in what follows it. Widths are measured from the current titles on each
 * draw, so a changed title moves its neighbours. Nothing is kept between draws: the recording
 * state, the pressed and hovered buttons and the painter all come in through the arguments.
 */
#include "island/IslandRecordingDrawing.h"

#include "foundation/Localized.h"
#include "island/IslandPrimitives.h"
#include "skin/Palette.h"

#include <QPainter>

#include <algorithm>

namespace vq::island {

namespace {

using B = IslandButtonID;
constexpr auto kSemibold = QFont::DemiBold;

const QColor kAmber = hexColor(0xF5A623);

QColor stopRed(const IslandDrawContext& c)
{
    // The press is tested before the hover, so a button that is both gets 1.0 rather than 0.96.
    const B id = B::plain(B::recordingStop);
    return hexColor(0xD63A3E, c.isPressed(id) ? 1.0 : c.isHovered(id) ? 0.96 : 0.88);
}

// Both layouts that show this title measure it through this function too, so the button's width
// follows the wording when the confirmation appears.
QString discardTitle(const IslandDrawContext& c)
{
    return c.in.model.confirmingDiscard ? foundation::localized(QStringLiteral("确认丢弃？"))
                                        : foundation::localized(QStringLiteral("丢弃"));
}

// Pulses under the same conditions in which IslandPulse::follow keeps its frames running for a
// recording; at other times no new phase arrives.
void drawDot(IslandDrawContext& c, const RecordingState& s, QPointF centre)
{
    drawPulseDot(c, recordingDotColor(s), !s.saving && !s.paused && !c.in.reducedMotion, centre);
}

void drawPause(IslandDrawContext& c, const RecordingState& s, const QRectF& rect, std::optional<QColor> tint)
{
    drawPillButton(c, B::plain(B::recordingPause),
                   s.paused ? foundation::localized(QStringLiteral("继续"))
                            : foundation::localized(QStringLiteral("暂停")),
                   s.paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"), rect,
                   (s.paused ? PillStyle::filled() : PillStyle::plain()).withTint(tint));
}

// The stop button: a red capsule with a white square, its title and the shortcut's key cap.
void drawStop(IslandDrawContext& c, const RecordingState& s, const QRectF& r, double fontSize, double square,
              double squareRadius, double squareGap)
{
    fillCapsule(c.p, r, stopRed(c));
    const QString title = foundation::localized(QStringLiteral("停止并保存"));
    const double tw = c.sizes.textWidth(title, IslandFont::system(fontSize, kSemibold));
    const double k = c.sizes.keyHintWidth(s.shortcutText);
    // squareGap runs from the square's left edge to the title's, so it already contains the
    // square: 12.6 with a 7.6 square leaves 5 between them. The 5.5 before the key cap counts only
    // when there is a cap, which keeps the contents centred without one.
    const double contents = tw + squareGap + (k > 0 ? 5.5 : 0) + k;
    const double sx = roundPoint(r.center().x() - contents / 2);
    QPainterPath sq;
    sq.addRoundedRect(QRectF(sx, roundPoint(r.center().y() - square / 2), square, square), squareRadius, squareRadius);
    c.p.fillPath(sq, Qt::white);
    drawLabel(c, title, Qt::white, true, TextAlign::left, QRectF(sx + squareGap, r.top(), tw + 4, 24), fontSize);
    if (k > 0) {
        drawKeyCap(c, s.shortcutText, true, roundPoint(sx + squareGap + tw + 5.5), roundPoint(r.center().y() - 8), k);
    }
}

// While confirming, the button turns into a solid red capsule that reacts to a press only;
// otherwise it is a plain pill without a symbol.
void drawDiscard(IslandDrawContext& c, const QRectF& rect)
{
    const B id = B::plain(B::recordingDiscard);
    if (c.in.model.confirmingDiscard) {
        fillCapsule(c.p, rect, foundation::withAlpha(skin::paletteAlertRed(), c.isPressed(id) ? 1.0 : 0.9));
        drawLabel(c, discardTitle(c), Qt::white, true, TextAlign::center, rect, 11.5);
    } else {
        drawPillButton(c, id, discardTitle(c), {}, rect);
    }
}

void drawFloating(IslandDrawContext& c, const RecordingState& s)
{
    const QRectF C = c.content;
    const QRectF D(C.left() + 12, C.center().y() - 3.8, 7.6, 7.6);
    drawDot(c, s, D.center());
    // When the elapsed text is itself the saving word, it is left out, since the label below
    // already says so. The test compares localized strings, so whoever fills elapsedText must use
    // the same key.
    const bool timeHidden = s.saving && s.elapsedText == foundation::localized(QStringLiteral("保存中"));
    const double E = timeHidden ? 0 : c.sizes.textWidth(s.elapsedText, IslandFont::monoDigits(12, kSemibold));
    // x moves right past each item drawn; the buttons are laid out from the right edge, and the
    // level meters get what lies between.
    double x = D.right() + 7;
    if (s.paused && !s.saving) {
        const QString label = foundation::localized(QStringLiteral("已暂停"));
        const double p = c.sizes.textWidth(label, IslandFont::system(11, kSemibold));
        drawLabel(c, label, c.light ? hexColor(0xC67C0E) : kAmber, true, TextAlign::left,
                  QRectF(x, C.top(), p + 4, C.height()), 11);
        x += p + 6;
    }
    if (!timeHidden) {
        drawDigitsLine(c, s.elapsedText, s.paused ? c.secondaryText() : c.primaryText(), TextAlign::left,
                       QRectF(x, C.top(), E + 4, C.height()), 12);
        x += E;
    }
    if (s.saving) {
        // With the time hidden the label starts 8 after the dot; otherwise it is right-aligned in
        // the space after the time, never less than 20 wide. Returning here means that no buttons
        // or meters appear while saving.
        const double x1 = timeHidden ? D.right() + 8 : x + 7;
        drawLabel(c, foundation::localized(QStringLiteral("正在保存…")), c.secondaryText(), false,
                  timeHidden ? TextAlign::left : TextAlign::right,
                  QRectF(x1, C.top(), std::max(C.right() - x1 - 10, 20.0), C.height()), 11.5);
        return;
    }
    const IslandFont F = IslandFont::system(11.5, kSemibold);
    const double y0 = roundPoint(C.center().y() - 12);
    const double discardW = c.sizes.textWidth(discardTitle(c), F) + 20;
    // Each button is placed from the one to its right. With the content ending at 500 and a
    // discard width of 50, discard starts at 438, stop ends at 431, and pause ends 7 before stop
    // begins.
    const QRectF discard(C.right() - 12 - discardW, y0, discardW, 24);
    const double stopW = c.sizes.hintedButtonWidth(foundation::localized(QStringLiteral("停止并保存")), F,
                                                   s.shortcutText, 0, s.shortcutText.isEmpty() ? 28 : 32);
    const QRectF stop(discard.left() - 7 - stopW, y0, stopW, 24);
    const double pauseW = c.sizes.pauseButtonWidth(s.paused, F);
    const QRectF pause(stop.left() - 7 - pauseW, y0, pauseW, 24);
    if ((s.systemAudio || s.microphone) && !s.paused) {
        x += 10;
        // A meter needs 28 free points before this limit. With x at 100 and the limit at 160,
        // system audio takes 100 to 128, the microphone would need 136 to 164, and so it is
        // dropped.
        const double limit = pause.left() - 14;
        if (s.systemAudio && limit >= x + 28) {
            x = drawSourceMeter(c, QStringLiteral("speaker.wave.2.fill"), !c.light, liveSystemAudioLevel, 0, x,
                                C.center().y())
                + 8;
        }
        if (s.microphone && limit >= x + 28) {
            drawSourceMeter(c, QStringLiteral("mic.fill"), !c.light, liveMicrophoneLevel, 1.9, x, C.center().y());
        }
    }
    drawDivider(c, pause.left() - 11);
    // Dims pause and stop while a pause or resume is under way. Multiplying keeps an opacity
    // already set on the painter, and discard is drawn after the restore so that it stays at full
    // strength. The save and restore must keep the same condition.
    if (s.pauseChanging) {
        c.p.save();
        c.p.setOpacity(c.p.opacity() * 0.46);
    }
    drawPause(c, s, pause, std::nullopt);
    drawStop(c, s, stop, 11.5, 7.6, 1.7, 12.6);
    if (s.pauseChanging) {
        c.p.restore();
    }
    drawDiscard(c, discard);
}

struct Wings {
    QRectF left, right;
};

// Needs c.notch to be set; drawRecording gets here only after ruling out the floating form. For a
// body from 0 to 400 and a notch from 150 to 250, the wings span 10 to 146 and 254 to 392. The
// widths stop at 0 when the body barely exceeds the notch.
Wings wings(const IslandDrawContext& c)
{
    const QRectF A = *c.notch, Bd = c.body;
    return {QRectF(Bd.left() + 10, A.top(), std::max(0.0, A.left() - Bd.left() - 14), A.height()),
            QRectF(A.right() + 4, A.top(), std::max(0.0, Bd.right() - A.right() - 12), A.height())};
}

void drawLeftWing(IslandDrawContext& c, const RecordingState& s, const QRectF& LW)
{
    const QRectF D(LW.left() + 2, LW.center().y() - 3.8, 7.6, 7.6);
    drawDot(c, s, D.center());
    const QString label = s.saving ? foundation::localized(QStringLiteral("保存中"))
        : s.paused                 ? foundation::localized(QStringLiteral("已暂停"))
                                   : QStringLiteral("REC");
    const double lw = c.sizes.textWidth(label, IslandFont::system(10.5, QFont::Bold));
    drawLabel(c, label, s.paused ? kAmber : foundation::withAlpha(Qt::white, 0.92), true, TextAlign::left,
              QRectF(D.right() + 6, LW.top(), std::max(20.0, LW.right() - D.right() - 6), LW.height()), 10.5);
    if ((s.systemAudio || s.microphone) && !s.saving && !s.paused) {
        // The meters follow the measured label, not its rectangle, which reaches to the wing's
        // end. In a wing from 10 to 146 with a label 24 wide, they start at 58.6 and 94.6, and
        // both fit.
        double x = D.right() + 6 + lw + 9;
        if (s.systemAudio && LW.right() >= x + 28) {
            x = drawSourceMeter(c, QStringLiteral("speaker.wave.2.fill"), true, liveSystemAudioLevel, 0, x,
                                LW.center().y())
                + 8;
        }
        if (s.microphone && LW.right() >= x + 28) {
            drawSourceMeter(c, QStringLiteral("mic.fill"), true, liveMicrophoneLevel, 1.9, x, LW.center().y());
        }
    }
}

void drawCompact(IslandDrawContext& c, const RecordingState& s, const QRectF& RW)
{
    // Keeps 18 for the round button and 6 before it; while saving there is no button and the time
    // gets the whole wing.
    const double r = s.saving ? 0 : 6 + 18;
    drawDigitsLine(c, s.elapsedText, foundation::withAlpha(Qt::white, s.paused ? 0.84 : 1.0), TextAlign::right,
                   QRectF(RW.left(), RW.top(), std::max(20.0, RW.width() - r), RW.height()), 11.5);
    if (s.saving) {
        return;
    }
    const QRectF Q(RW.right() - 18, roundPoint(RW.center().y() - 9), 18, 18);
    c.p.save();
    c.p.setPen(Qt::NoPen);
    // The single round button changes its role: play on amber when paused, tracking the pause
    // button's press, and a white square on red when running, tracking the stop button's. A
    // pending pause change dims it whether pressed or not.
    if (s.paused) {
        const double a = s.pauseChanging ? 0.46 : c.isPressed(B::plain(B::recordingPause)) ? 1.0 : 0.92;
        c.p.setBrush(foundation::withAlpha(kAmber, a));
        c.p.drawEllipse(Q);
        c.p.restore();
        const QImage play = symbol(c, QStringLiteral("play.fill"), 8.2, hexColor(0x18181C));
        const QSizeF sz = symbolSize(play);
        drawSymbol(
            c, play,
            QPointF(roundPoint(Q.center().x() - sz.width() / 2 + 0.5), roundPoint(Q.center().y() - sz.height() / 2)),
            s.pauseChanging ? 0.5 : 1);
        return;
    }
    const double a = s.pauseChanging ? 0.46 : c.isPressed(B::plain(B::recordingStop)) ? 1.0 : 0.88;
    c.p.setBrush(hexColor(0xD63A3E, a));
    c.p.drawEllipse(Q);
    c.p.restore();
    QPainterPath sq;
    sq.addRoundedRect(QRectF(Q.center().x() - 3.4, Q.center().y() - 3.4, 6.8, 6.8), 1.5, 1.5);
    c.p.fillPath(sq, Qt::white);
}

void drawExpanded(IslandDrawContext& c, const RecordingState& s, const QRectF& RW)
{
    drawDigitsLine(c, s.elapsedText, foundation::withAlpha(Qt::white, s.paused ? 0.84 : 1.0), TextAlign::right,
                   QRectF(RW.left(), RW.top(), RW.width() - 2, RW.height()), 11.5);
    const QRectF C = c.content;
    const IslandFont F = IslandFont::system(12, kSemibold);
    const double pauseW = c.sizes.pauseButtonWidth(s.paused, F);
    const double stopW =
        c.sizes.hintedButtonWidth(foundation::localized(QStringLiteral("停止并保存")), F, s.shortcutText, 108, 40);
    const double discardW = c.sizes.textWidth(discardTitle(c), IslandFont::system(12, QFont::Medium)) + 22;
    // Centres all three buttons as one group: widths of 70, 120 and 60 with two gaps of 10 make
    // 270, so a centre at 200 gives a start of 65.
    const double x0 = roundPoint(C.center().x() - (pauseW + 10 + stopW + 10 + discardW) / 2);
    const double y0 = roundPoint(C.center().y() - 12);
    if (s.pauseChanging) {
        c.p.save();
        c.p.setOpacity(c.p.opacity() * 0.46);
    }
    const QRectF pause(x0, y0, pauseW, 24);
    drawPause(c, s, pause, s.paused ? skin::paletteInk() : QColor(Qt::white));
    const QRectF S(pause.right() + 10, y0, stopW, 24);
    drawStop(c, s, S, 12, 8.4, 2, 14.4);
    // The rim's radius is that of the inset shape: 24 less 0.5 on both sides is 23 high, hence
    // 11.5.
    strokeInset(c.p, S, 0.5, 23.0 / 2, foundation::withAlpha(Qt::white, 0.22), 0.8);
    if (s.pauseChanging) {
        c.p.restore();
    }
    // Unlike pause and stop, discard takes its rectangle from the context and is not drawn if
    // there is none. discardW above only reserves its room, so the two widths have to agree for
    // the group to look centred.
    if (const auto discard = c.buttonRect(B::plain(B::recordingDiscard))) {
        drawDiscard(c, *discard);
    }
}

} // namespace

QColor recordingDotColor(const RecordingState& s)
{
    // Saving is tested first, so a recording saved from a pause shows the blue dot, not the amber
    // one.
    return s.saving ? skin::paletteAccentBlue() : s.paused ? kAmber : skin::paletteAlertRed();
}

RecordingForm recordingForm(const IslandDrawContext& c, const RecordingState& s)
{
    if (!c.notch) {
        return RecordingForm::floating;
    }
    // Hovering does not expand the notch form during saving, so drawExpanded has no saving case of
    // its own and relies on this.
    return c.in.model.hovered && !s.saving ? RecordingForm::expandedNotch : RecordingForm::compactNotch;
}

void drawRecording(IslandDrawContext& c, const RecordingState& s)
{
    const RecordingForm form = recordingForm(c, s);
    if (form == RecordingForm::floating) {
        drawFloating(c, s);
        return;
    }
    const Wings w = wings(c);
    drawLeftWing(c, s, w.left);
    if (form == RecordingForm::compactNotch) {
        drawCompact(c, s, w.right);
    } else {
        drawExpanded(c, s, w.right);
    }
}

} // namespace vq::island
