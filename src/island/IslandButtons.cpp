/*
 * Works out where the island's body, notch, content and controls lie, and which control a point
 * hits. The body comes from the view's bounds, the notch from the screen metrics, and the content
 * takes what is left below the notch. The button layout then turns the current state into an
 * ordered list of ids and rectangles in view coordinates, using measured text widths. Nothing is
 * cached: each call recomputes from the model, so a change of state, hover or discard confirmation
 * shows in the next call. Hit testing works on such a list alone.
 */
#include "island/IslandButtons.h"

#include "foundation/Localized.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vq::island {

using fonts::dig;
using fonts::sys;

namespace {
constexpr auto semibold = QFont::DemiBold;
constexpr auto medium = QFont::Medium;

// Centres a row of width w but keeps it at least 12 from the left edge, so a row that is too wide
// spills to the right. With content from 18 to 418, a width of 300 starts at 68, while 420 would
// start at 8 and is moved to 30.
double rowStart(const QRectF& c, double w)
{
    return std::max(c.left() + 12, roundPoint(c.center().x() - w / 2));
}

QRectF grown(const QRectF& r, double dx, double dy)
{
    return r.adjusted(-dx, -dy, dx, dy);
}

// A centred row that starts with a lead (a symbol and a status text), a divider with 9 points on
// either side, then buttons as wide as their titles plus 33, 5 apart, of the given height.
IslandButtonLayout titledButtonRow(const QList<std::pair<IslandButtonID, const char*>>& buttons, double lead,
                                   double height, const QRectF& c, const IslandSizes& z)
{
    QList<double> widths;
    // The loop adds a gap of 5 after every button, the last one included; the -5 takes that one
    // back. A lead of 60 with buttons of 70 and 80 gives 74 + 75 + 85 = 234, which is 60 + 19 + 70
    // + 5 + 80.
    double W = lead + 9 + 1 + 9 - 5;
    for (const auto& [id, title] : buttons) {
        widths.append(z.textWidth(foundation::localized(title), sys(11.5, medium)) + 33);
        W += widths.last() + 5;
    }
    const double y = roundPoint(c.center().y() - height / 2);
    double x = rowStart(c, W) + lead + 9 + 1 + 9;
    IslandButtonLayout out;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        out.append({buttons[i].first, QRectF(x, y, widths[i], height)});
        x += widths[i] + 5;
    }
    return out;
}

} // namespace

// Whether hovering opens a larger form. A recording qualifies only with an anchor, because without
// one its button row is the same hovered or not, and not while saving, when it has no buttons.
bool isExpandableState(const IslandState& state, const IslandGeometry& metrics)
{
    if (std::holds_alternative<IslandInspectorData>(state)) {
        return true;
    }
    const auto* rec = stateAs<RecordingState>(state);
    return rec && !rec->saving && !metrics.isAnchorless;
}

QRectF IslandViewModel::bodyRect() const
{
    // The fallback tab and the hidden state start at the view's top edge; the others leave 6
    // points above the body.
    const double top =
        (metrics.kind == IslandNotchKind::fallback || std::holds_alternative<HiddenState>(state)) ? 0 : 6;
    // Leaves 18 points on either side and 10 below. Bounds of 300 by 60 with top 6 give a body of
    // 264 by 44. The minimums of 40 and 24 keep the body usable in tiny bounds, where it may reach
    // past them.
    return {18, top, std::max(bounds.width() - 36, 40.0), std::max(bounds.height() - top - 10, 24.0)};
}

// The anchor's size placed in the view: centred in the bounds, level with the body's top, without
// using the anchor's screen position. A notch of 179.5 by 30.2 in bounds 300 wide becomes 180 by
// 31 at x 60. Callers must handle nullopt, which means an anchorless screen.
std::optional<QRectF> IslandViewModel::notchRectInView() const
{
    if (metrics.isAnchorless) {
        return std::nullopt;
    }
    const double w = std::ceil(metrics.anchorRect.width());
    const bool tall = metrics.kind == IslandNotchKind::none || metrics.kind == IslandNotchKind::fallback;
    const double h = std::max(std::ceil(metrics.anchorRect.height()), tall ? 32.0 : 31.0);
    return QRectF(roundPoint(bounds.center().x() - w / 2), bodyRect().top(), w, h);
}

QRectF IslandViewModel::contentRect() const
{
    const QRectF body = bodyRect();
    const auto anchor = notchRectInView();
    if (!anchor) {
        return {body.left(), body.top() + 2, body.width(), std::max(body.height() - 4, 0.0)};
    }
    // A body no taller than the notch leaves a height of zero, not a negative one; the rect then
    // sits on the notch's lower edge.
    return {body.left(), anchor->bottom(), body.width(), std::max(body.bottom() - anchor->bottom(), 0.0)};
}

bool IslandViewModel::isExpandable() const
{
    return isExpandableState(state, metrics);
}

// The order of entries matters: buttonAt takes the first close hit, and buttonRect the first equal
// id. States without controls give an empty list.
IslandButtonLayout IslandViewModel::buttonLayout(const IslandSizes& z) const
{
    using B = IslandButtonID;
    IslandButtonLayout out;
    const QRectF C = contentRect();
    const auto add = [&out](B id, const QRectF& r) { out.append({id, r}); };

    if (const auto* s = stateAs<TimedSetupState>(state)) {
        const auto w = z.timedSetupContentWidth(s->seconds);
        const double x0 = rowStart(C, w.content);
        const double y = roundPoint(C.center().y() - 12);
        const QRectF region(x0 + 2, y + 2, w.regionW, 20);
        add(B::plain(B::timedRegion), region);
        add(B::plain(B::timedFullScreen), QRectF(region.right(), y + 2, w.fullW, 20));
        // The chips start 17 points after the full-screen segment, since the segments themselves
        // are inset by 2.
        double x = x0 + w.regionW + w.fullW + 19;
        for (int sec : {3, 5, 10}) {
            const double chipW = z.textWidth(QString::number(sec) + QLatin1Char('s'), dig(11.5, semibold)) + 14;
            add(B::seconds(sec), QRectF(x, y + 1, chipW, 22));
            x += chipW + 4;
        }
        // After the loop x is already 4 past the last chip; that gap is taken back and replaced by
        // one of 10.
        const QRectF start(x - 4 + 10, y, w.start, 24);
        add(B::plain(B::timedStart), start);
        add(B::plain(B::timedCancel), QRectF(start.right() + 7, y, 24, 24));
    } else if (const auto* s = stateAs<RecordingSetupState>(state)) {
        // While the recording is starting, the list stays empty and no press can reach a control.
        if (s->starting) {
            return out;
        }
        const auto l = z.recordingSetupLayout(C, s->outputSizeText, s->qualityText, false, s->shortcutText);
        add(B::plain(B::recordingRegion), l.regionSegmentRect);
        add(B::plain(B::recordingFullScreen), l.fullSegmentRect);
        if (l.qualityBadgeRect) {
            add(B::plain(B::recordingCycleQuality), *l.qualityBadgeRect);
        }
        add(B::plain(B::recordingToggleSystemAudio), l.systemAudioRect);
        add(B::plain(B::recordingToggleMicrophone), l.microphoneRect);
        add(B::plain(B::recordingToggleCursor), l.cursorRect);
        add(B::plain(B::recordingStart), l.startRect);
        add(B::plain(B::recordingCancelSetup), l.closeRect);
    } else if (const auto* s = stateAs<RecordingState>(state)) {
        if (s->saving) {
            return out;
        }
        // The confirming title has its own width, so asking for confirmation moves the other
        // buttons too: the row is either right-aligned or centred as a whole.
        const QString discardTitle =
            confirmingDiscard ? foundation::localized("确认丢弃？") : foundation::localized("丢弃");
        const double shortcut = z.hintPart(s->shortcutText);
        const auto anchor = notchRectInView();
        const double y = roundPoint(C.center().y() - 12);
        QRectF pause, stop, discard;
        // Without an anchor the row is built from the right edge leftwards. With the content
        // ending at 282, a discard width of 60 starts at 210, and a stop width of 90 then starts
        // at 113.
        if (!anchor) {
            const double pauseW = z.pauseButtonWidth(s->paused, sys(11.5, semibold));
            const double stopW = std::max(z.textWidth(foundation::localized("停止并保存"), sys(11.5, semibold))
                                              + shortcut + (s->shortcutText.isEmpty() ? 28 : 32),
                                          0.0);
            const double discardW = z.textWidth(discardTitle, sys(11.5, semibold)) + 20;
            discard = QRectF(C.right() - 12 - discardW, y, discardW, 24);
            stop = QRectF(discard.left() - 7 - stopW, y, stopW, 24);
            pause = QRectF(stop.left() - 7 - pauseW, y, pauseW, 24);
        } else if (hovered) {
            // Hovered under a notch, the three buttons are centred together with gaps of 10.
            // Unlike rowStart, this applies no minimum distance from the left edge.
            const double pauseW = z.pauseButtonWidth(s->paused, sys(12, semibold));
            const double stopW =
                std::max(z.textWidth(foundation::localized("停止并保存"), sys(12, semibold)) + shortcut + 40, 108.0);
            const double discardW = z.textWidth(discardTitle, sys(12, medium)) + 22;
            const double W = pauseW + 10 + stopW + 10 + discardW;
            const double x0 = roundPoint(C.center().x() - W / 2);
            pause = QRectF(x0, y, pauseW, 24);
            stop = QRectF(pause.right() + 10, y, stopW, 24);
            discard = QRectF(stop.right() + 10, y, discardW, 24);
        } else {
            if (s->pauseChanging) {
                return out;
            }
            const QRectF body = bodyRect();
            // At rest one button fills the space right of the notch, held between 24 and 38 wide
            // and flush with the body's right edge where there is room. With the notch ending at
            // 240 and the body at 282 it is 38 wide from 244; with only 10 points of space it
            // starts at the notch and passes the body's edge by 14.
            const double w = std::min(std::max(body.right() - anchor->right(), 24.0), 38.0);
            const double x = std::max(anchor->right(), body.right() - w);
            // The single resting button carries the pause id while paused, and the stop id
            // otherwise.
            add(B::plain(s->paused ? B::recordingPause : B::recordingStop),
                QRectF(x, anchor->top(), w, anchor->height()));
            return out;
        }
        // During a pause change only discard can be pressed. All three widths were still used
        // above, so it keeps the place it has beside the other two.
        if (!s->pauseChanging) {
            add(B::plain(B::recordingPause), pause);
            add(B::plain(B::recordingStop), stop);
        }
        add(B::plain(B::recordingDiscard), discard);
    } else if (const auto* s = stateAs<CountdownState>(state)) {
        const double labelW = z.textWidth(
            foundation::localized(QStringLiteral("{0} 秒后{1}"), {s->remaining, s->actionText}), dig(12, semibold));
        const double nowW = z.textWidth(foundation::localized("立即抓"), sys(11.5, semibold)) + 20;
        const double cancelW = z.textWidth(foundation::localized("取消"), sys(11.5, semibold)) + 20;
        // Has to add up the same pieces that place the buttons below, or the row is off centre. A
        // label of 80 with buttons of 60 and 50 gives 235: the first starts at 119, the second at
        // 185 and ends at 235.
        const double W = 27 + labelW + 12 + nowW + 6 + cancelW;
        const double x0 = rowStart(C, W);
        const double y = roundPoint(C.center().y() - 11);
        const QRectF now(x0 + 27 + labelW + 12, y, nowW, 22);
        add(B::plain(B::countdownCaptureNow), now);
        add(B::plain(B::countdownCancel), QRectF(now.right() + 6, y, cancelW, 22));
    } else if (const auto* s = stateAs<ScrollingState>(state)) {
        const auto l = z.scrollingLayout(s->frames, s->thumbnail != nullptr, C);
        add(B::plain(B::scrollingPause), l.pauseRect);
        for (const auto& [speed, rect] : l.speedChips) {
            add(B::speed(speed), rect);
        }
        add(B::plain(B::scrollingDone), l.doneRect);
        add(B::plain(B::scrollingCancel), l.closeRect);
    } else if (const auto* s = stateAs<CapturedActionsState>(state)) {
        const double T = z.textWidth(s->statusText, sys(12, medium));
        QList<std::pair<B, const char*>> buttons = {{B::action(IslandCapturedAction::annotate), "标注"},
                                                    {B::action(IslandCapturedAction::save), "保存"},
                                                    {B::action(IslandCapturedAction::share), "分享"}};
        if (s->offersShelf) {
            buttons.append({B::action(IslandCapturedAction::shelf), "展示架"});
        }
        // The lead of 24 + 8 plus the status text reserves the space left of the divider; a longer
        // status pushes the buttons right.
        out = titledButtonRow(buttons, 24 + 8 + T, 24, C, z);
    } else if (const auto* s = stateAs<EmptyShelfState>(state)) {
        const double M = z.textWidth(foundation::localized("截图会挂在这里"), sys(12, medium));
        QList<std::pair<B, const char*>> buttons = {{B::plain(B::emptyShelfCapture), "框选"},
                                                    {B::plain(B::emptyShelfLongShot), "长截图"},
                                                    {B::plain(B::emptyShelfPaste), "粘贴"}};
        if (s->canUndo) {
            buttons.append({B::plain(B::emptyShelfUndo), "撤销"});
        }
        out = titledButtonRow(buttons, 14 + 7 + M, 23, C, z);
    } else if (const auto* s = stateAs<ToastState>(state)) {
        if (s->kind.kind == IslandToastKind::copiedColor) {
            // The whole content area is one button, so a click anywhere in it changes the colour
            // format.
            add(B::plain(B::cycleColorFormat), C);
        }
    } else if (const auto* s = stateAs<IslandInspectorData>(state)) {
        // The resting inspector has no buttons; they exist only in the hovered form.
        if (hovered) {
            return inspectorExpandedLayout(*s, z).buttons;
        }
    }
    return out;
}

// Builds the whole layout afresh and scans it; nullopt means the current state does not offer this
// control.
std::optional<QRectF> IslandViewModel::buttonRect(const IslandButtonID& id, const IslandSizes& sizes) const
{
    for (const auto& [entry, rect] : buttonLayout(sizes)) {
        if (entry == id) {
            return rect;
        }
    }
    return std::nullopt;
}

// Places the hovered inspector's colour group and, below it, the size group. Each card's rectangle
// is also entered as a copy button, so the drawn card and its press area cannot drift apart. A
// group without data adds no buttons or cards.
InspectorExpandedLayout IslandViewModel::inspectorExpandedLayout(const IslandInspectorData& data,
                                                                 const IslandSizes& z) const
{
    using B = IslandButtonID;
    InspectorExpandedLayout l;
    const QRectF body = bodyRect();
    // The panel follows the screen's width within limits: a screen 1440 wide gives 412, one 300
    // wide gives 252.
    const double P = std::clamp(metrics.visibleFrame.width() - 48, 200.0, 412.0);
    const double left = roundPoint(body.center().x() - P / 2);
    const double x0 = left + 14;
    const double C = std::max(P - 28, 120.0);
    const auto anchor = notchRectInView();
    const double y0 = anchor ? anchor->bottom() + 4 : body.top() + 8;
    const QString copiedTitle = QStringLiteral("✓ ") + foundation::localized("已复制");
    // Only the card that was copied swaps its title for the confirmation; the others keep theirs.
    const auto titleFor = [&](IslandInspectorCopyTarget t, const QString& normal) {
        return data.copied == t ? copiedTitle : normal;
    };

    double r = y0;
    if (!data.colors.isEmpty()) {
        const inspection::SampleColor c = data.selectedColor();
        const QRectF clear(x0 + C - 20, y0 + 2, 20, 20);
        const double wp = z.textWidth(foundation::localized("吸色"), sys(11.5, medium)) + 33;
        const QRectF pick(clear.left() - 6 - wp, y0 + 1, wp, 22);
        l.clearColorRect = clear;
        l.pickColorRect = pick;
        l.colorSwatchRect = QRectF(x0, y0 + 4, 16, 16);
        l.hexOrigin = QPointF(x0 + 22, y0);
        double x = x0 + 22 + z.textWidth(c.hexString(), dig(13, semibold)) + 10;
        for (int i = 0; i < data.colors.size(); ++i) {
            const QRectF dot(x, y0 + 5.5, 13, 13);
            // Stops at the first dot that would come within 6 points of the pick button. With dots
            // from x 100 in steps of 18 and the button at 150, those ending at 113 and 131 fit and
            // the one ending at 149 does not. Colours left out here cannot be pressed either.
            if (dot.right() > pick.left() - 6) {
                break;
            }
            l.swatches.append({i, data.colors[i], dot});
            l.buttons.append({B::color(i), dot});
            x = dot.right() + 5;
        }
        l.buttons.append({B::plain(B::inspectorPickColor), pick});
        l.buttons.append({B::plain(B::inspectorClearColor), clear});
        r = y0 + 30;
        // What remains after two gaps of 6. The first two widths are rounded down and the last
        // takes the rest, so the row ends flush: C of 384 gives 372, split into 85, 145 and 142.
        const double a = C - 12;
        const double wHex = std::floor(0.23 * a), wRgb = std::floor(0.39 * a);
        const double wHsl = std::max(a - wHex - wRgb, 60.0);
        const struct {
            inspection::ColorCopyFormat f;
            double x, w;
        } tiles[] = {{inspection::ColorCopyFormat::hex, x0, wHex},
                     {inspection::ColorCopyFormat::rgb, x0 + wHex + 6, wRgb},
                     {inspection::ColorCopyFormat::hsl, x0 + wHex + 6 + wRgb + 6, wHsl}};
        for (const auto& t : tiles) {
            const auto target = colorTarget(t.f);
            InspectorExpandedLayout::Card card{target, titleFor(target, colorFormatName(t.f)), colorText(c, t.f),
                                               QRectF(t.x, r, t.w, 42)};
            l.colorCards.append(card);
            l.buttons.append({B::copy(target), card.rect});
        }
    }
    if (data.measurement) {
        const IslandMeasurement& mm = *data.measurement;
        double sy = y0;
        // Here r is the top of the colour cards, which are 42 high. The divider goes 7 below them
        // and the size group 15 below; without colours the size group starts at the panel's top.
        if (!data.colors.isEmpty()) {
            l.dividerY = r + 42 + 7;
            sy = r + 42 + 15;
        }
        const QRectF clear(x0 + C - 20, sy + 1, 20, 20);
        const double wr = z.textWidth(foundation::localized("重测"), sys(11.5, medium)) + 33;
        const QRectF remeasure(clear.left() - 6 - wr, sy, wr, 22);
        l.clearMeasurementRect = clear;
        l.remeasureRect = remeasure;
        l.rulerIconRect = QRectF(x0, sy + 4.5, 13, 13);
        l.sizeTitleOrigin = QPointF(x0 + 18, sy);
        // The tolerance keeps a scale of practically 1 from getting a badge.
        if (mm.scale > 1.01) {
            const QString text = QStringLiteral("@") + roundedInteger(mm.scale) + QStringLiteral("x");
            const double w = z.textWidth(text, dig(10.5, semibold)) + 10;
            const double x = x0 + 18 + z.textWidth(foundation::localized("像素尺寸"), sys(12, semibold)) + 6;
            const QRectF badge(x, sy + 3, w, 16);
            // The badge gives way when it would come within 6 points of the remeasure button; its
            // rect and text are set together or not at all.
            if (badge.right() <= remeasure.left() - 6) {
                l.scaleBadgeRect = badge;
                l.scaleBadgeText = text;
            }
        }
        l.buttons.append({B::plain(B::inspectorRemeasure), remeasure});
        l.buttons.append({B::plain(B::inspectorClearMeasurement), clear});
        const double ty = sy + 28;
        const auto card = [&](IslandInspectorCopyTarget t, const char* title, const QString& value, double x,
                              double w) {
            InspectorExpandedLayout::Card c{t, titleFor(t, foundation::localized(title)), value, QRectF(x, ty, w, 42)};
            l.sizeCards.append(c);
            l.buttons.append({B::copy(t), c.rect});
        };
        const QString diagonal = QString::asprintf("%.1f", mm.diagonalPx) + QStringLiteral(" px");
        // A logical size adds a third card and so changes the split. With C at 384 the three are
        // 137, 122 and 113 wide; without it the two are 207 and 171.
        if (const auto logical = logicalSizeText(mm.widthPx, mm.heightPx, mm.scale)) {
            const double a = C - 12;
            const double w1 = std::floor(0.37 * a), w2 = std::floor(0.33 * a);
            const double w3 = std::max(a - w1 - w2, 60.0);
            card(IslandInspectorCopyTarget::pixelSize, "宽 × 高", pixelSizeText(mm.widthPx, mm.heightPx), x0, w1);
            card(IslandInspectorCopyTarget::logicalSize, "逻辑尺寸", *logical, x0 + w1 + 6, w2);
            card(IslandInspectorCopyTarget::diagonal, "对角距离", diagonal, x0 + w1 + 6 + w2 + 6, w3);
        } else {
            const double a = C - 6;
            const double w1 = std::floor(0.55 * a);
            const double w3 = std::max(a - w1, 60.0);
            card(IslandInspectorCopyTarget::pixelSize, "宽 × 高", pixelSizeText(mm.widthPx, mm.heightPx), x0, w1);
            card(IslandInspectorCopyTarget::diagonal, "对角距离", diagonal, x0 + w1 + 6, w3);
        }
    }
    return l;
}

// Finds the control for a point in two passes, so that a near miss still counts. Within 2 points
// of a rectangle the first entry in layout order wins; failing that, the nearest one within 5
// points on each axis does. In a gap of 7, a point 3 from the left button and 4 from the right one
// goes to the left.
std::optional<IslandButtonID> buttonAt(const IslandButtonLayout& layout, const QPointF& p)
{
    for (const auto& [id, rect] : layout) {
        if (grown(rect, 2, 2).contains(p)) {
            return id;
        }
    }
    std::optional<IslandButtonID> best;
    double bestDistance = 0;
    for (const auto& [id, rect] : layout) {
        if (!grown(rect, 5, 5).contains(p)) {
            continue;
        }
        // Distance to the rectangle's edge on each axis, zero when the point lies within its span.
        const double dx = std::max({rect.left() - p.x(), p.x() - rect.right(), 0.0});
        const double dy = std::max({rect.top() - p.y(), p.y() - rect.bottom(), 0.0});
        const double d = std::hypot(dx, dy);
        // The strict comparison gives a tie to the earlier entry.
        if (!best || d < bestDistance) {
            best = id;
            bestDistance = d;
        }
    }
    return best;
}

// Reads "01:30" as 90 and "1:02:03" as 3723. Empty and non-numeric pieces are dropped before
// counting, and anything that does not leave two or three numbers, such as ":05", gives 0.
int elapsedSeconds(const QString& elapsedText)
{
    QList<qint64> numbers;
    for (const QString& piece : elapsedText.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok, 10);
        if (ok) {
            numbers.append(n);
        }
    }
    qint64 total = 0;
    if (numbers.size() == 2) {
        total = numbers[0] * 60 + numbers[1];
    } else if (numbers.size() == 3) {
        total = numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
    }
    // The sum is kept in 64 bits and limited here, so a negative total becomes 0 and one too large
    // for int becomes its maximum.
    return int(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max()));
}

} // namespace vq::island
