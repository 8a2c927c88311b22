/*
 * Turns island states into sizes by measuring their localized texts and adding fixed paddings and
 * gaps. preferredSize picks the rule for the current state, and most states go through a content
 * width that is then padded, raised to a minimum and capped. scrollingLayout and
 * recordingSetupLayout go further and place each element, for the drawing code to use. The fonts
 * and constants must match those used when drawing, or text is cut off and groups drift off
 * centre. The functions keep no state of their own, so equal input and equal text measurements
 * give equal sizes.
 */
#include "island/IslandSizes.h"

#include "foundation/Localized.h"

#include <algorithm>
#include <cmath>

namespace vq::island {

using fonts::dig;
using fonts::sys;

namespace {
constexpr auto semibold = QFont::DemiBold;
constexpr auto medium = QFont::Medium;
constexpr auto bold = QFont::Bold;

} // namespace

// An empty hint takes no room at all, padding included.
double IslandSizes::keyHintWidth(const QString& text) const
{
    return text.isEmpty() ? 0 : m.width(text, sys(10, semibold)) + 9;
}

// The 25 covers what drawQualityBadge puts beside the text: a gap of 3.5, an icon slot of 8 and
// 13.5 shared by the two ends.
double IslandSizes::qualityBadgeWidth(const QString& text) const
{
    return text.isEmpty() ? 0 : m.width(text, dig(11, semibold)) + 25;
}

// Adds the gap before the key cap only when there is a hint, so callers can add the result
// unconditionally. Hint text 12 wide gives 12 + 9 + 5.5 = 26.5.
double IslandSizes::hintPart(const QString& hint) const
{
    return hint.isEmpty() ? 0 : keyHintWidth(hint) + 5.5;
}

double IslandSizes::pauseButtonWidth(bool paused, const IslandFont& font) const
{
    const QString label = paused ? foundation::localized("继续") : foundation::localized("暂停");
    // Rounded up before the floor is applied: a label of 24 gives 60.5, so 61, while one of 15
    // gives 51.5, then 52, and ends at 56.
    return std::max(std::ceil(m.width(label, font) + 16.5 + 20), 56.0);
}

double IslandSizes::recordStartButtonWidth(bool starting, const QString& hint) const
{
    // While starting, the button shows neither glyph nor shortcut, so their room is dropped and
    // the hint is ignored.
    if (starting) {
        return m.width(foundation::localized("正在开始…"), sys(11.5, semibold)) + 20;
    }
    return m.width(foundation::localized("开始录屏"), sys(11.5, semibold)) + 16.5 + hintPart(hint) + 20;
}

// The minimum applies to the whole button, padding and hint included: a title of 60 with padding
// 40 and no hint makes 100, which a minimum of 108 raises to 108.
double IslandSizes::hintedButtonWidth(const QString& title, const IslandFont& font, const QString& hint, double minimum,
                                      double padding) const
{
    return std::max(minimum, padding + m.width(title, font) + hintPart(hint));
}

// Returns the segment and start button widths along with the total, so a caller can place the
// parts from the same measurements. Seconds affects only the start title, since the three chips
// are always measured in full.
IslandSizes::TimedSetupWidths IslandSizes::timedSetupContentWidth(int seconds) const
{
    const double regionW = m.width(foundation::localized("框选"), sys(11.5, semibold)) + 16;
    const double fullW = m.width(foundation::localized("全屏"), sys(11.5, semibold)) + 16;
    // The 4 is the track's inset of 2 on either side, as drawTimedSetup draws it.
    const double switchW = regionW + fullW + 4;
    double chips = 0;
    for (int s : {3, 5, 10}) {
        chips += m.width(QString::number(s) + QLatin1Char('s'), dig(11.5, semibold)) + 14;
    }
    // Added once for the whole row, not per chip.
    chips += 8;
    const double start =
        m.width(foundation::localized(QStringLiteral("开始 {0}s"), {seconds}), sys(11.5, semibold)) + 36;
    // After the switch, 15 holds the divider; the closing 7 and 24 are the gap and width of the
    // close button.
    return {regionW, fullW, switchW + 15 + chips + 10 + start + 7 + 24, start};
}

// Must add up to the same row that recordingSetupLayout places, because that function centres the
// row by this total. The toggles don't change the width, so switching audio or the cursor on or
// off leaves the size alone.
double IslandSizes::recordingSetupContentWidth(const RecordingSetupState& s) const
{
    const double switchW = m.width(foundation::localized("框选"), sys(11.5, semibold)) + 16
        + m.width(foundation::localized("全屏"), sys(11.5, semibold)) + 16 + 4;
    const double z = m.width(s.outputSizeText, dig(11.5, semibold));
    const double q = qualityBadgeWidth(s.qualityText);
    // The gap of 7 counts only when both texts are present; otherwise max picks the one that isn't
    // zero. With 80 and 45 the pair takes 132 and info becomes 162, 15 on each side for a divider.
    // With neither, one divider and its 15 remain.
    const double i = (z > 0 && q > 0) ? z + 7 + q : std::max(z, q);
    const double info = i > 0 ? i + 30 : 15;
    // The two audio chips carry level bars and are 18 wider in padding than the cursor chip, which
    // has none.
    const double system = m.width(foundation::localized("系统声音"), sys(11.5, medium)) + 51;
    const double microphone = m.width(foundation::localized("麦克风"), sys(11.5, medium)) + 51;
    const double cursor = m.width(foundation::localized("显示鼠标"), sys(11.5, medium)) + 33;
    const double start = recordStartButtonWidth(s.starting, s.shortcutText);
    return switchW + info + system + 5 + microphone + 5 + cursor + 9 + start + 7 + 24;
}

double IslandSizes::capturedActionsContentWidth(const QString& statusText, bool offersShelf) const
{
    const auto B = [this](const char* label) { return m.width(foundation::localized(label), sys(11.5, medium)) + 33; };
    double c = m.width(statusText, sys(12, medium)) + 51 + B("标注") + 5 + B("保存") + 5 + B("分享");
    // The optional button brings its own gap: three buttons have two gaps of 5, four have three.
    if (offersShelf) {
        c += B("展示架") + 5;
    }
    return c;
}

double IslandSizes::emptyShelfContentWidth(bool canUndo) const
{
    const auto B = [this](const char* label) { return m.width(foundation::localized(label), sys(11.5, medium)) + 33; };
    double c = m.width(foundation::localized("截图会挂在这里"), sys(12, medium)) + 40 + B("框选") + 5 + B("长截图") + 5
        + B("粘贴");
    if (canUndo) {
        c += B("撤销") + 5;
    }
    return c;
}

// Must equal the group width in drawCountdown, with the text in the same digit font. Each button
// is its title plus 20.
double IslandSizes::countdownContentWidth(const CountdownState& s) const
{
    const double text =
        m.width(foundation::localized(QStringLiteral("{0} 秒后{1}"), {s.remaining, s.actionText}), dig(12, semibold));
    return text + 27 + 12 + (m.width(foundation::localized("立即抓"), sys(11.5, semibold)) + 20) + 6
        + (m.width(foundation::localized("取消"), sys(11.5, semibold)) + 20);
}

// Measures the row, then walks it from left to right, placing each part after the one before.
// totalWidth doesn't depend on bounds, so preferredSize can call this only for the width. The sum
// and the walk use the same gaps and must change together.
IslandSizes::ScrollingLayout IslandSizes::scrollingLayout(int frames, bool hasThumbnail, const QRectF& bounds) const
{
    ScrollingLayout l;
    // Reserves at least the room for 120 frames, so the row doesn't shift as the count grows until
    // its text is wider than that.
    const double framesW =
        std::max(m.width(framesText(frames), dig(12, semibold)), m.width(framesText(120), dig(12, semibold)));
    const double spaceKey = m.width(foundation::localized("空格"), sys(9.5, semibold)) + 8;
    // Takes the wider of the two titles, so pausing and resuming doesn't resize the button.
    const double pauseW = std::max(m.width(foundation::localized("暂停"), sys(11.5, semibold)),
                                   m.width(foundation::localized("开始"), sys(11.5, semibold)))
        + 14 + 5 + spaceKey + 16;
    QList<double> chipWidths;
    // Starts at 9 for the three gaps of 3 between four chips; the loop adds the chip widths.
    double speedsW = 9;
    for (ScrollAutoSpeed speed : kScrollAutoSpeeds) {
        const double w = std::max(m.width(scrollSpeedLabel(speed), dig(11, semibold)) + 10, 27.0);
        chipWidths.append(w);
        speedsW += w;
    }
    const double doneW = m.width(QStringLiteral("⏎"), sys(9.5, semibold)) + 7
        + m.width(foundation::localized("完成"), sys(11.5, semibold)) + 4 + 16;
    // 13 is the step from the dot to the frame text; a thumbnail adds 22, its width of 15 and a
    // gap of 7.
    l.totalWidth = (hasThumbnail ? 35 : 13) + framesW + 7 + 26 + 15 + pauseW + 8 + speedsW + 15 + doneW + 6 + 24;

    // Centred when it fits. A row too wide for the bounds is pinned 12 from the left edge, so it
    // spills over on the right.
    const double left = std::max(bounds.left() + 12, roundPoint(bounds.center().x() - l.totalWidth / 2));
    const double mid = bounds.center().y();
    const double row = roundPoint(mid - 12);
    double d = left;
    if (hasThumbnail) {
        l.thumbnailRect = QRectF(left, roundPoint(mid - 10.5), 15, 21);
        d = left + 22;
    }
    l.dotRect = QRectF(d, roundPoint(mid - 3.5), 7, 7);
    // The extra 4 is slack for drawing the text and isn't counted in the position of the bar, so
    // the two rectangles may come close without moving the row.
    l.framesTextRect = QRectF(d + 13, bounds.top(), framesW + 4, bounds.height());
    const double b = d + 13 + framesW + 7;
    l.activityBarRect = QRectF(b, roundPoint(mid - 2.25), 26, 4.5);
    l.statusDividerX = b + 33;
    l.pauseRect = QRectF(b + 41, row, pauseW, 24);
    double x = l.pauseRect.right() + 8;
    // The four here goes with the three gaps counted above and with the order of chipWidths, which
    // was filled from the same list.
    for (int i = 0; i < 4; ++i) {
        l.speedChips.append({kScrollAutoSpeeds[i], QRectF(x, row + 1, chipWidths[i], 22)});
        x += chipWidths[i] + 3;
    }
    // Takes back the gap added after the last chip, so the divider and the done button are
    // measured from the chip's real edge.
    const double e = x - 3;
    l.speedDividerX = e + 7;
    l.doneRect = QRectF(e + 15, row, doneW, 24);
    l.closeRect = QRectF(l.doneRect.right() + 6, row, 24, 24);
    return l;
}

IslandSizes::RecordingSetupLayout IslandSizes::recordingSetupLayout(const QRectF& bounds, const QString& outputSizeText,
                                                                    const QString& qualityText, bool starting,
                                                                    const QString& shortcutText) const
{
    RecordingSetupLayout l;
    // A temporary state with only the four fields that recordingSetupContentWidth reads, so both
    // functions share one total. A new field used there must be filled in here too.
    RecordingSetupState s;
    s.outputSizeText = outputSizeText;
    s.qualityText = qualityText;
    s.starting = starting;
    s.shortcutText = shortcutText;
    const double total = recordingSetupContentWidth(s);
    const double regionW = m.width(foundation::localized("框选"), sys(11.5, semibold)) + 16;
    const double fullW = m.width(foundation::localized("全屏"), sys(11.5, semibold)) + 16;
    const double switchW = regionW + fullW + 4;
    const double z = m.width(outputSizeText, dig(11.5, semibold));
    const double q = qualityBadgeWidth(qualityText);
    const double i = (z > 0 && q > 0) ? z + 7 + q : std::max(z, q);
    const double info = i > 0 ? i + 30 : 15;

    const double left = std::max(bounds.left() + 12, roundPoint(bounds.center().x() - total / 2));
    const double row = roundPoint(bounds.center().y() - 12);
    l.switchRect = QRectF(left, row, switchW, 24);
    l.regionSegmentRect = QRectF(left + 2, row + 2, regionW, 20);
    l.fullSegmentRect = QRectF(l.regionSegmentRect.right(), row + 2, fullW, 20);
    l.switchDividerX = l.switchRect.right() + 7;
    const double infoX = l.switchRect.right() + 15;
    double badgeX = infoX;
    // Tracks the right edge of the last visible info item. With infoX 100, a size text of 80 and a
    // badge of 45, the badge runs from 187 to 232 and the divider sits at 239, 8 before the audio
    // chip at 247.
    double infoEnd = infoX;
    if (z > 0) {
        l.sizeTextRect = QRectF(infoX, bounds.top(), z + 4, bounds.height());
        // Counts the measured width, not the 4 of slack in the rectangle above.
        badgeX = infoX + z + (q > 0 ? 7 : 0);
        infoEnd = infoX + z;
    }
    if (q > 0) {
        l.qualityBadgeRect = QRectF(badgeX, roundPoint(bounds.center().y() - 10), q, 20);
        infoEnd = l.qualityBadgeRect->right();
    }
    if (i > 0) {
        l.infoDividerX = infoEnd + 7;
    }
    const double system = m.width(foundation::localized("系统声音"), sys(11.5, medium)) + 51;
    const double microphone = m.width(foundation::localized("麦克风"), sys(11.5, medium)) + 51;
    const double cursor = m.width(foundation::localized("显示鼠标"), sys(11.5, medium)) + 33;
    const double start = recordStartButtonWidth(starting, shortcutText);
    l.systemAudioRect = QRectF(left + switchW + info, row, system, 24);
    l.microphoneRect = QRectF(l.systemAudioRect.right() + 5, row, microphone, 24);
    l.cursorRect = QRectF(l.microphoneRect.right() + 5, row, cursor, 24);
    l.startRect = QRectF(l.cursorRect.right() + 9, row, start, 24);
    l.closeRect = QRectF(l.startRect.right() + 7, row, 24, 24);
    return l;
}

IslandSizes::NotchBand IslandSizes::notchBand(const IslandGeometry& g)
{
    const bool isNotch = g.kind == IslandNotchKind::notch;
    return {std::ceil(g.anchorRect.width()), std::max(std::ceil(g.anchorRect.height()), isNotch ? 31.0 : 32.0),
            isNotch ? 6.0 : 0.0};
}

// Width needed on one side of the notch. recordingSize uses it twice, so both sides get the same
// width and the notch stays in the middle. Each candidate in max is a line that must fit, with 72
// as the floor.
double IslandSizes::recordingWing(const RecordingState& s) const
{
    const double E = m.width(s.elapsedText, dig(12, semibold));
    if (s.saving) {
        return std::max({E + 24, 72.0, m.width(foundation::localized("保存中"), sys(10.5, bold)) + 35.6});
    }
    const int n = int(s.systemAudio) + int(s.microphone);
    // One meter takes 38 and two take 74. Without the check for none, the formula would still give
    // 2.
    const double meters = (s.paused || n == 0) ? 0 : 28.0 * n + 10 + 8.0 * (n - 1);
    const QString label = s.paused ? foundation::localized("已暂停") : QStringLiteral("REC");
    return std::max({E + 44, 72.0, m.width(label, sys(10.5, bold)) + 25.6 + meters + 10});
}

// Discard is measured with the label shown now, so asking for confirmation can widen the island.
// The 36 is added after the cap in each case, and the collapsed notch form isn't capped.
QSizeF IslandSizes::recordingSize(const IslandGeometry& g, const RecordingState& s, bool expanded, bool confirming,
                                  double cap) const
{
    const double E = m.width(s.elapsedText, dig(12, semibold));
    const QString discardLabel = confirming ? foundation::localized("确认丢弃？") : foundation::localized("丢弃");
    const QString stopTitle = foundation::localized("停止并保存");
    // The floating form has a single layout, so expanded makes no difference here.
    if (g.isAnchorless) {
        if (s.saving) {
            return {std::min(E + 27 + 14 + m.width(foundation::localized("正在保存…"), sys(11.5, medium)) + 14, cap)
                        + 36,
                    48};
        }
        const int n = int(s.systemAudio) + int(s.microphone);
        const double meters = (s.paused || n == 0) ? 0 : 28.0 * n + 10 + 8.0 * (n - 1);
        const double status = s.paused ? m.width(foundation::localized("已暂停"), sys(11, semibold)) + 6 + 27 : 27;
        const double pause = pauseButtonWidth(s.paused, sys(11.5, semibold));
        const double stop =
            hintedButtonWidth(stopTitle, sys(11.5, semibold), s.shortcutText, 0, s.shortcutText.isEmpty() ? 28 : 32);
        const double discard = m.width(discardLabel, sys(11.5, semibold)) + 20;
        return {std::min(E + status + meters + 21 + pause + 7 + stop + 7 + discard + 12, cap) + 36, 54};
    }
    const NotchBand b = notchBand(g);
    const double wing = recordingWing(s);
    // Saving falls back to the collapsed size even when expanded, as no buttons are measured for
    // it.
    if (!expanded || s.saving) {
        return {b.N + 2 * wing + 36, b.A + b.e + 10};
    }
    const double pause = pauseButtonWidth(s.paused, sys(12, semibold));
    const double stop = hintedButtonWidth(stopTitle, sys(12, semibold), s.shortcutText, 108, 40);
    const double discard = m.width(discardLabel, sys(12, semibold));
    // Starts from the collapsed width, so expanding doesn't narrow the island unless the cap cuts
    // in.
    const double w = std::max({b.N + 2 * wing, pause + 10 + stop + 10 + discard + 22 + 30, 290.0});
    return {std::min(w, cap) + 36, b.A + b.e + 48};
}

QSizeF IslandSizes::inspectorSize(const IslandGeometry& g, const IslandInspectorData& d, bool expanded,
                                  double cap) const
{
    const bool hasColors = !d.colors.isEmpty();
    const bool hasMeasure = d.measurement.has_value();
    // Colours and measurement together take 72 + 15 + 70 = 157, which makes the expanded floating
    // form 193 high; colours alone make it 108.
    const double cards = (hasColors ? 72 : 0) + (hasColors && hasMeasure ? 15 : 0) + (hasMeasure ? 70 : 0);
    // The selected colour is read only when the list has entries.
    const double hex = hasColors ? m.width(d.selectedColor().hexString(), dig(12, semibold)) : 0;
    if (g.isAnchorless) {
        if (expanded) {
            return {std::min(412.0, cap) + 36, 8 + cards + 28};
        }
        double colorPart = 0;
        if (hasColors) {
            colorPart = hex + 19.5;
            // The counter shows how many colours there are besides the selected one: three colours
            // give +2.
            if (d.colors.size() >= 2) {
                colorPart += m.width(QStringLiteral("+%1").arg(d.colors.size() - 1), sys(11, semibold)) + 6;
            }
        }
        const double sizePart = hasMeasure
            ? m.width(pixelSizeText(d.measurement->widthPx, d.measurement->heightPx), dig(12, semibold)) + 22
            : 0;
        const double c = colorPart + (hasColors && hasMeasure ? 19 : 0) + sizePart;
        return {std::min(std::max(c + 28, 148.0), cap) + 36, 48};
    }
    const NotchBand b = notchBand(g);
    if (expanded) {
        return {std::min(412.0, cap) + 36, b.A + 4 + cards + 12 + b.e + 10};
    }
    const double s =
        hasMeasure ? m.width(sizePairText(d.measurement->widthPx, d.measurement->heightPx), dig(12, semibold)) : 0;
    // Both wings get one width, so with a colour and a measurement the wider need decides: a hex
    // text of 55 and a size text of 60 give max(88, 94, 103), so 103 on each side.
    double wing = 84;
    if (hasColors && hasMeasure) {
        wing = std::max({88.0, hex + 39, s + 43});
    } else if (hasColors) {
        wing = std::max(84.0, hex + 26);
    } else if (hasMeasure) {
        wing = std::max(88.0, s + 26);
    }
    return {b.N + 2 * wing + 36, b.A + b.e + 10};
}

QSizeF IslandSizes::toastSize(const IslandGeometry& g, const ToastState& t, double cap) const
{
    double c = 0;
    double cNotch = 0;
    if (t.kind.kind == IslandToastKind::copiedColor) {
        // A copied colour without a title shows its hex value. The default subtitle applies only
        // when none is set; one that is set but empty stays empty.
        const QString value = t.title.isEmpty() ? t.kind.color.hexString() : t.title;
        const QString second = t.subtitle.value_or(foundation::localized("已复制"));
        const double v = m.width(value, dig(12.5, semibold));
        const double u = m.width(second, sys(11.5, medium));
        c = v + u + 81.5;
        cNotch = v + u + 79.5;
    } else {
        // Only the title counts for the other kinds, so their subtitle doesn't widen the toast.
        c = cNotch = m.width(t.title, sys(12, medium)) + 56;
    }
    if (g.isAnchorless) {
        return {std::min(std::max(c, 152.0), cap) + 36, 48};
    }
    const NotchBand b = notchBand(g);
    return {std::min(std::max(b.N + 36, cNotch), cap) + 36, b.A + b.e + 10 + 34};
}

// The state holds one alternative at a time, so the order of the checks doesn't matter. expanded
// affects recordings and the inspector, confirmingDiscard only recordings; a state without a
// branch gets the same 120 by 32 as the hidden one.
QSizeF IslandSizes::preferredSize(const IslandGeometry& g, const IslandState& state, bool expanded,
                                  bool confirmingDiscard) const
{
    if (std::holds_alternative<HiddenState>(state)) {
        return {120, 32};
    }
    // Limits the width before the outer 36 is added: on a 1440 wide screen the cap is 1392, so a
    // capped island is 1428 wide. The floor of 200 keeps a narrow frame from giving a tiny or
    // negative cap.
    const double cap = std::max(g.visibleFrame.width() - 48, 200.0);
    const bool floating = g.isAnchorless;
    const NotchBand b = notchBand(g);
    const double notchHeight = b.A + b.e + 10;
    // Floating: min(max(c + 28, minimum), cap) + 36; notch: min(max(N + extra, c + 28), cap) + 36.
    const auto sized = [&](double c, double minimum, double floatHeight, double notchExtra, double band) -> QSizeF {
        // For example, content of 300 with a minimum of 264 becomes 328 and then 364 wide.
        if (floating) {
            return {std::min(std::max(c + 28, minimum), cap) + 36, floatHeight};
        }
        return {std::min(std::max(b.N + notchExtra, c + 28), cap) + 36, notchHeight + band};
    };
    if (const auto* s = stateAs<TimedSetupState>(state)) {
        return sized(timedSetupContentWidth(s->seconds).content, 264, 54, 84, 38);
    }
    if (const auto* s = stateAs<RecordingSetupState>(state)) {
        return sized(recordingSetupContentWidth(*s), 300, 54, 84, 38);
    }
    if (const auto* s = stateAs<CountdownState>(state)) {
        return sized(countdownContentWidth(*s), 216, 54, 64, 38);
    }
    if (const auto* s = stateAs<ScrollingState>(state)) {
        // The rectangles are thrown away here; only the total is used, so the bounds passed in
        // have no effect on the result.
        const double c = scrollingLayout(s->frames, s->thumbnail != nullptr, QRectF(0, 0, cap, 38)).totalWidth;
        return sized(c, 340, 54, 84, 38);
    }
    if (const auto* s = stateAs<CapturedActionsState>(state)) {
        return sized(capturedActionsContentWidth(s->statusText, s->offersShelf), 244, 54, 84, 38);
    }
    if (const auto* s = stateAs<EmptyShelfState>(state)) {
        return sized(emptyShelfContentWidth(s->canUndo), 220, 50, 72, 36);
    }
    if (const auto* s = stateAs<ToastState>(state)) {
        return toastSize(g, *s, cap);
    }
    if (std::holds_alternative<BeckonState>(state)) {
        const double text = m.width(foundation::localized("拖到顶部暂存"), sys(12, semibold));
        if (floating) {
            return {std::min(std::max(text + 54, 164.0), cap) + 36, 48};
        }
        // Unlike the floating form, this width isn't held to the cap.
        return {std::max(b.N + 44, text + 52) + 36, notchHeight + 30};
    }
    if (const auto* s = stateAs<RecordingState>(state)) {
        return recordingSize(g, *s, expanded, confirmingDiscard, cap);
    }
    if (const auto* s = stateAs<IslandInspectorData>(state)) {
        return inspectorSize(g, *s, expanded, cap);
    }
    return {120, 32};
}

} // namespace vq::island
