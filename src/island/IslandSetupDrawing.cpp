/*
 * Paints the island's states that come before a capture: the timed setup, the recording setup and
 * the countdown. The timed setup and the countdown look up button rectangles in the context and
 * skip a button that has none, while the recording setup computes a full layout from the same
 * texts that set its width. Painter opacity is the one piece of shared state changed here, and it
 * is saved and restored around the dimmed parts. The gaps used here match the sums in IslandSizes.
 */
#include "island/IslandSetupDrawing.h"

#include "foundation/Localized.h"
#include "island/IslandPrimitives.h"
#include "skin/Palette.h"

#include <QPainter>

#include <algorithm>

namespace vq::island {

namespace {

using B = IslandButtonID;
constexpr auto kSemibold = QFont::DemiBold;

void drawQualityBadge(IslandDrawContext& c, const QRectF& b, const QString& text)
{
    const B id = B::plain(B::recordingCycleQuality);
    const bool pr = c.isPressed(id), hv = c.isHovered(id);
    const double h = b.height();
    fillCapsule(c.p, b, pr ? c.tint(0.22, 0.32) : hv ? c.tint(0.16, 0.24) : c.tint(0.10, 0.16));
    strokeInset(c.p, b, 0.45, std::max(h / 2 - 0.45, 1.0), hv ? c.tint(0.3, 0.38) : c.tint(0.2, 0.25), 0.85);
    const double q = c.sizes.textWidth(text, IslandFont::monoDigits(11, kSemibold));
    const QImage chevron = symbol(c, QStringLiteral("chevron.up.chevron.down"), 8,
                                  c.light ? hexColor(0x26303E, 0.72) : foundation::withAlpha(Qt::white, 0.76));
    // The badge is sized as text plus 25, so the 3.5 gap and the 8 wide icon slot leave 6.75 at
    // each end. Without the icon the text is centred alone.
    const double group = chevron.isNull() ? q : q + 3.5 + 8;
    const double x0 = roundPoint(b.center().x() - group / 2);
    drawDigitsLine(c, text, c.primaryText(), TextAlign::left, QRectF(x0, b.top(), q + 2, h), 11);
    if (!chevron.isNull()) {
        const QSizeF sz = symbolSize(chevron);
        // Centres the icon inside its 8 wide slot, so its real width doesn't shift the text.
        drawSymbol(
            c, chevron,
            QPointF(roundPoint(x0 + q + 3.5 + (8 - sz.width()) / 2), roundPoint(b.center().y() - sz.height() / 2)));
    }
}

} // namespace

void drawTimedSetup(IslandDrawContext& c, const TimedSetupState& s)
{
    const auto r0 = c.buttonRect(B::plain(B::timedRegion));
    const auto r1 = c.buttonRect(B::plain(B::timedFullScreen));
    if (r0 && r1) {
        // The track wraps both segments with 2 to spare on each side, which relies on the region
        // segment lying left of the full-screen one and both sharing a height. Segments from 10 to
        // 50 and from 50 to 90 give a track from 8 to 92.
        const QRectF sw(r0->left() - 2, r0->top() - 2, r1->right() - r0->left() + 4, r0->height() + 4);
        drawModeSwitch(c, B::plain(B::timedRegion), B::plain(B::timedFullScreen), s.mode == 1,
                       foundation::localized("框选"), foundation::localized("全屏"), sw, *r0, *r1);
        drawDivider(c, sw.right() + 7);
    }
    // timedSetupContentWidth measures the same three values, so the lists must agree. Any other
    // s.seconds lights no chip, though the start button still shows it.
    for (const int n : {3, 5, 10}) {
        const B id = B::seconds(n);
        const auto rect = c.buttonRect(id);
        if (!rect) {
            continue;
        }
        const bool selected = n == s.seconds;
        if (selected) {
            fillCapsule(c.p, *rect, c.tint(0.14, 0.24));
        } else if (c.isPressed(id)) {
            fillCapsule(c.p, *rect, c.tint(0.11, 0.18));
        } else if (c.isHovered(id)) {
            fillCapsule(c.p, *rect, c.tint(0.07, 0.12));
        }
        const QColor text = c.light ? hexColor(0x26303E, selected ? 1.0 : 0.68)
                                    : foundation::withAlpha(Qt::white, selected ? 1.0 : 0.72);
        drawDigitsLine(c, QString::number(n) + QLatin1Char('s'), text, TextAlign::center, *rect, 11.5);
    }
    if (const auto start = c.buttonRect(B::plain(B::timedStart))) {
        drawPillButton(c, B::plain(B::timedStart), foundation::localized(QStringLiteral("开始 {0}s"), {s.seconds}),
                       QStringLiteral("timer"), *start, PillStyle::filled());
    }
    if (const auto close = c.buttonRect(B::plain(B::timedCancel))) {
        drawPillButton(c, B::plain(B::timedCancel), {}, QStringLiteral("xmark"), *close);
    }
}

void drawRecordingSetup(IslandDrawContext& c, const RecordingSetupState& s)
{
    const auto l = c.sizes.recordingSetupLayout(c.content, s.outputSizeText, s.qualityText, s.starting, s.shortcutText);
    if (s.starting) {
        // Paired with the first restore in the starting branch below. The factor multiplies the
        // current opacity, so one already set on the painter still counts.
        c.p.save();
        c.p.setOpacity(c.p.opacity() * 0.44); // everything but the start button reads as waiting
    }
    drawModeSwitch(c, B::plain(B::recordingRegion), B::plain(B::recordingFullScreen), s.fullScreen,
                   foundation::localized("框选"), foundation::localized("全屏"), l.switchRect, l.regionSegmentRect,
                   l.fullSegmentRect);
    drawDivider(c, l.switchDividerX);
    // The layout leaves out the rectangle of an empty text, and the second divider when both texts
    // are empty.
    if (l.sizeTextRect) {
        drawDigitsLine(c, s.outputSizeText, c.secondaryText(), TextAlign::center, *l.sizeTextRect, 11.5);
    }
    if (l.qualityBadgeRect) {
        drawQualityBadge(c, *l.qualityBadgeRect, s.qualityText);
    }
    if (l.infoDividerX) {
        drawDivider(c, *l.infoDividerX);
    }
    drawToggleChip(c, B::plain(B::recordingToggleSystemAudio), foundation::localized("系统声音"),
                   QStringLiteral("speaker.wave.2.fill"), QStringLiteral("speaker.slash"), l.systemAudioRect,
                   s.systemAudio,
                   LevelBars{[](const IslandDrawInputs&) { return 0.46; }, 0}); // fixed, not the live level
    // The level passed to the bars is held at 0.18 or more, so they don't fall to nothing in
    // silence.
    drawToggleChip(c, B::plain(B::recordingToggleMicrophone), foundation::localized("麦克风"),
                   QStringLiteral("mic.fill"), QStringLiteral("mic.slash"), l.microphoneRect, s.microphone,
                   LevelBars{[](const IslandDrawInputs& in) { return std::max(in.microphoneLevel, 0.18); }, 1.9});
    drawToggleChip(c, B::plain(B::recordingToggleCursor), foundation::localized("显示鼠标"),
                   QStringLiteral("cursorarrow"), QStringLiteral("cursorarrow.slash"), l.cursorRect, s.showCursor,
                   std::nullopt);
    // The start button is drawn between two dimmed passes. The restore must come first, or the
    // button would inherit the 0.44; the close button then gets its own 0.38.
    if (s.starting) {
        c.p.restore();
        drawPillButton(c, B::plain(B::recordingStart), foundation::localized("正在开始…"), {}, l.startRect);
        c.p.save();
        c.p.setOpacity(c.p.opacity() * 0.38);
        drawPillButton(c, B::plain(B::recordingCancelSetup), {}, QStringLiteral("xmark"), l.closeRect);
        c.p.restore();
        return;
    }
    drawPillButton(c, B::plain(B::recordingStart), foundation::localized("开始录屏"), {}, l.startRect,
                   {.prominent = true,
                    .tint = c.light ? hexColor(0xFF6064) : skin::paletteAlertRed(),
                    .hint = s.shortcutText,
                    .recordingGlyph = true});
    drawPillButton(c, B::plain(B::recordingCancelSetup), {}, QStringLiteral("xmark"), l.closeRect);
}

void drawCountdown(IslandDrawContext& c, const CountdownState& s)
{
    const QString text = foundation::localized(QStringLiteral("{0} 秒后{1}"), {s.remaining, s.actionText});
    const double t = c.sizes.textWidth(text, IslandFont::monoDigits(12, kSemibold));
    const auto now = c.buttonRect(B::plain(B::countdownCaptureNow));
    const auto cancel = c.buttonRect(B::plain(B::countdownCancel));
    // Fallback widths let the group be placed even when a button has no rectangle.
    const double w1 = now ? now->width() : 60;
    const double w2 = cancel ? cancel->width() : 44;
    // Same sum as countdownContentWidth: 27 for the ring and its gap, the text, 12, the first
    // button, 6, the second button. A text of 80 with buttons of 60 and 44 makes 229. The buttons
    // are drawn at their own rectangles, so a differing sum would shift ring and text against
    // them.
    const double x0 = groupStart(c, 27 + t + 12 + w1 + 6 + w2);
    drawProgressRing(c, s.progress, QPointF(x0, roundPoint(c.content.center().y() - 9)));
    drawDigitsLine(c, text, c.primaryText(), TextAlign::left,
                   QRectF(x0 + 27, c.content.top(), t + 4, c.content.height()), 12);
    if (now) {
        drawPillButton(c, B::plain(B::countdownCaptureNow), foundation::localized("立即抓"), {}, *now,
                       PillStyle::filled());
    }
    if (cancel) {
        drawPillButton(c, B::plain(B::countdownCancel), foundation::localized("取消"), {}, *cancel);
    }
}

} // namespace vq::island
