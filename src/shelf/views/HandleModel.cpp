/*
 * Works out the handle's geometry and wording from its state, with text widths supplied by a
 * measuring callback. measureHandleSegments gives the natural widths; handleZoneLayout fits them
 * into the actual bounds, and handlePreferredWidth turns the same widths into the size to ask for.
 * The hit tests rebuild the layout on each call, so they agree with what is painted only when
 * given the same state, bounds and measure. Title and hint texts follow the same state, and the
 * constants in the layout and the preferred width have to move together.
 */
#include "shelf/views/HandleModel.h"

#include "foundation/Localized.h"
#include "shelf/views/ShelfRounding.h"
#include "skin/Fonts.h"
#include "shelf/store/CountedText.h"

#include <algorithm>
#include <cmath>

namespace vq::shelf {
namespace {

QString emptyShelfText()
{
    return foundation::localized(QStringLiteral("截图会挂在这里"));
}

QString chosenText(int count)
{
    return foundation::localized(QStringLiteral("已选 {0} 张"), {count});
}

QRectF grown(const QRectF& r, double dx, double dy)
{
    return r.adjusted(-dx, -dy, dx, dy);
}

} // namespace

HandleSegmentWidths measureHandleSegments(const HandleState& state, bool showsIcons, const TextMeasure& measure)
{
    QFont counterFont = skin::interfaceFont(11, QFont::DemiBold);
    counterFont.setStyleHint(QFont::Monospace);
    const QFont labelFont = skin::interfaceFont(11, QFont::DemiBold);
    HandleSegmentWidths widths;
    // The padding covers what drawSelectionBar takes from the grip, 5.3 + 5.5 + 14 = 24.8, with
    // about 6 points to spare.
    widths.counter = std::ceil(measure(chosenText(state.comparisonCount), counterFont)) + 31;
    for (int i = 0; i < 4; ++i) {
        // Every label is measured in the heavier weight used for the preferred action, so the
        // widths stay put when the preference changes.
        const double text = std::ceil(measure(multiActionLabel(kMultiActions[i]), labelFont));
        // Drawing uses 25 points beside the text with an icon and 10 without, so both paddings
        // leave a few points spare and compact labels save 20 each.
        widths.labels[i] = text + (showsIcons ? 33 : 13);
    }
    return widths;
}

// Gives nothing outside the selection state or below the minimum width. Both label sets are
// measured first; icons are dropped when the full set does not fit, and only then are widths
// scaled down.
std::optional<HandleZoneLayout> handleZoneLayout(const HandleState& state, const QRectF& bounds,
                                                 const TextMeasure& measure)
{
    const double W = bounds.width();
    const double H = bounds.height();
    if (!state.inSelectionState() || W < kHandleSelectionBarMinWidth) {
        return std::nullopt;
    }
    const double g = state.fusedIslandGapWidth;
    const double segH = std::max(H - 6, 20.0);
    const double segY = roundAway((H - segH) / 2);
    const double closeY = roundAway((H - 20) / 2);
    const HandleSegmentWidths full = measureHandleSegments(state, true, measure);
    const HandleSegmentWidths compact = measureHandleSegments(state, false, measure);

    HandleZoneLayout layout;
    double segStart = 0;
    double avail = 0;
    double minLast = 0;
    bool compactLabels = false;
    if (g <= 0) {
        // 12 is the three 4 point spaces between segments. 57 is the fixed room around them: 4.5
        // before the grip, 14 after it, 6.5 on each side of the close divider and 25.5 for the
        // button with its margin. One point of shortfall is tolerated below.
        const double need = full.sum() + 12 + full.counter + 57;
        compactLabels = W + 1 < need;
        layout.grip = QRectF(4.5, segY, std::min(std::max(0.24 * W, 62.0), full.counter), segH);
        layout.gripDividerX = layout.grip.right() + 7;
        segStart = layout.grip.right() + 14;
        layout.close = QRectF(W - 25.5, closeY, 20, 20);
        layout.closeDividerX = layout.close.left() - 6.5;
        // Comes to W - 57 less the grip's width, so W = 500 with a grip of 91 leaves 352.
        avail = std::max(layout.closeDividerX - 6.5 - segStart, 112.0);
        minLast = 26;
    } else {
        const double midX = W / 2;
        const double gapLeft = roundAway(midX - g / 2);
        const double gapRight = roundAway(midX + g / 2);
        const double inset = std::max(roundAway(0.36 * H), 8.0);
        // The grip fills the left side up to 5 points before the gap, but takes no more than its
        // text needs.
        const double gripWidth = std::min(full.counter, std::max(gapLeft - inset - 5, 56.0));
        layout.grip = QRectF(std::max(inset, gapLeft - 5 - gripWidth), segY, gripWidth, segH);
        segStart = gapRight + 6;
        layout.close = QRectF(W - inset - 20, closeY, 20, 20);
        layout.closeDividerX = layout.close.left() - 7;
        // On this side the inset, button, divider spaces and the 6 after the gap use inset + 40.
        // At H = 32 the inset is 12, and with the 12 between segments that makes the 64 that
        // handlePreferredWidth adds.
        avail = std::max(layout.closeDividerX - 7 - segStart, 116.0);
        compactLabels = avail + 1 < full.sum() + 12;
        minLast = 28;
    }
    layout.showsIcons = !compactLabels;
    const HandleSegmentWidths& chosen = compactLabels ? compact : full;
    const double sum = chosen.sum();
    double factor = 1;
    if (sum + 12 > avail) {
        // With avail = 160 and labels of 50 each, the factor is 148 / 200 = 0.74. A sum near zero
        // skips the division, and the factor stops at 0.6 so labels do not shrink without limit.
        factor = sum < 1 ? avail - 12 : (avail - 12) / sum;
        factor = std::max(factor, 0.6);
    }
    double x = segStart;
    double used = 0;
    for (int i = 0; i < 3; ++i) {
        const double w = std::floor(chosen.labels[i] * factor);
        layout.segments[i] = QRectF(x, segY, w, segH);
        x += w + 4;
        used += w;
    }
    // The last segment takes whatever is left, including the fractions lost to floor and any
    // surplus when the labels fit easily. In the example it gets 160 - 111 - 12 = 37.
    layout.segments[3] = QRectF(x, segY, std::max(avail - used - 12, minLast), segH);
    return layout;
}

std::optional<HandleZone> handleZoneAt(const HandleState& state, const QRectF& bounds, const QPointF& point,
                                       const TextMeasure& measure)
{
    const auto layout = handleZoneLayout(state, bounds, measure);
    if (!layout) {
        return std::nullopt;
    }
    // The close button and grip are tested first, with enlarged targets, so they win where they
    // touch a neighbour. The spaces between segments belong to no zone.
    if (grown(layout->close, 3, 3).contains(point)) {
        return HandleZone::exit;
    }
    if (grown(layout->grip, 1, 2).contains(point)) {
        return HandleZone::grab;
    }
    // Must follow the order of kMultiActions, which the layout used. A segment is reported even
    // while its action is disabled, so that handleHintText can say what is needed.
    const HandleZone segmentZones[] = {HandleZone::stitchVertical, HandleZone::stitchHorizontal, HandleZone::compare,
                                       HandleZone::airDrop};
    for (int i = 0; i < 4; ++i) {
        if (layout->segments[i].contains(point)) {
            return segmentZones[i];
        }
    }
    return std::nullopt;
}

bool handleIsGripAt(const HandleState& state, const QRectF& bounds, const QPointF& point, const TextMeasure& measure)
{
    if (!state.expanded || state.comparisonCount < 1) {
        return false;
    }
    const auto layout = handleZoneLayout(state, bounds, measure);
    // Uses the grip's exact rectangle, not the enlarged one of handleZoneAt, so a point just
    // outside can be in the grab zone and still give false here.
    return layout && layout->grip.contains(point);
}

bool handleShowsEmptyLabel(const HandleState& state, double width)
{
    if (!state.expanded || state.count != 0 || state.selectMode || state.comparisonCount >= 1) {
        return false;
    }
    return state.fusedIslandGapWidth > 0 ? width >= state.fusedIslandGapWidth + 140 : width >= 140;
}

// The optional arguments let a caller ask about an expansion or count other than the current one.
// The selection test still reads the state itself.
double handlePreferredWidth(const HandleState& state, std::optional<bool> expandedArg, std::optional<int> countArg,
                            double maxWidth, const TextMeasure& measure)
{
    const bool expanded = expandedArg.value_or(state.expanded);
    const int count = countArg.value_or(state.count);
    const double g = state.fusedIslandGapWidth;
    const bool fused = g > 0;
    const double gapCeil = std::ceil(g);
    if (!expanded) {
        return fused ? std::min(gapCeil + 128, maxWidth) : kHandleCollapsedWidth;
    }
    if (state.selectMode || state.comparisonCount >= 1) {
        const HandleSegmentWidths full = measureHandleSegments(state, true, measure);
        if (fused) {
            // The gap is centred, so both sides get the width of the needier one. A counter of 91
            // and labels summing to 300 give max(109, 364) = 364 per side; a gap of 200 makes 928.
            const double side = std::max(full.counter + 18, full.sum() + 64);
            return std::min(2 * std::ceil((2 * side + gapCeil) / 2), maxWidth);
        }
        // Halving, rounding up and doubling gives an even width, so the centre falls on a whole
        // point. 69 is the 12 and 57 of handleZoneLayout, so at this width the icons fit.
        return std::min(2 * std::ceil((full.counter + full.sum() + 69) / 2), maxWidth);
    }
    const auto emptyLabelWidth = [&] {
        return std::ceil(measure(emptyShelfText(), skin::interfaceFont(10.5, QFont::Medium)));
    };
    if (fused) {
        if (count == 0 && maxWidth >= 160 + gapCeil) {
            // Each side gets the label plus 26, at least 64. A 90 point label and a gap of 200
            // give 200 + 2 * 116 = 432.
            const double label = emptyLabelWidth() + 26;
            return std::min(gapCeil + 2 * std::max(label, 64.0), maxWidth);
        }
        return std::min(gapCeil + 128, maxWidth);
    }
    if (count == 0 && maxWidth >= 148) {
        return std::min(2 * std::ceil((emptyLabelWidth() + 95) / 2), maxWidth);
    }
    return kHandleCollapsedWidth;
}

// Outside the selection state the title names what a click will do, not the current state: a
// collapsed handle offers to expand.
QString handleTitle(const HandleState& state)
{
    if (state.inSelectionState()) {
        return chosenText(state.comparisonCount) + QStringLiteral(" · ") + multiActionLabel(state.preferredMultiAction);
    }
    if (!state.expanded) {
        return foundation::localized(QStringLiteral("展开展示架 · {0} / 10"), {state.count});
    }
    QString title = foundation::localized(QStringLiteral("收起展示架 · {0} / 10"), {state.count});
    if (state.count == 0) {
        title += QStringLiteral(" · ") + emptyShelfText();
    }
    return title;
}

// The collapsed test comes first and overrides any selection. Within the selection state each zone
// gives either its instruction or the count it still needs, using the same limits as
// segmentEnabled.
QString handleHintText(const HandleState& state, std::optional<HandleZone> zone)
{
    if (!state.expanded) {
        return foundation::localized(QStringLiteral("鼠标靠近屏幕顶部即可展开展示架"));
    }
    if (!state.inSelectionState()) {
        return state.count < 1 ? foundation::localized(QStringLiteral("点击收起 · 长按静默展示架 · 右键更多"))
                               : foundation::localized(QStringLiteral("点击收起 · 长按静默 · 拖动抓取所有 · 右键更多"));
    }
    const int k = state.comparisonCount;
    const QVariantList args{k};
    const QString atLeastTwo = QStringLiteral("请至少选择 2 张图片");
    if (!zone) {
        return k < 1 ? foundation::localized(QStringLiteral("点选卡片进行拼图、对比或隔空投送 · Esc 退出"))
                     : foundation::localized(QStringLiteral("按住拖动抓取已选 {0} 张"), args);
    }
    switch (*zone) {
    case HandleZone::grab:
        return k < 1 ? foundation::localized(QStringLiteral("点选图片后可从这里一起拖出"))
                     : foundation::localized(QStringLiteral("按住拖动抓取已选 {0} 张"), args);
    case HandleZone::stitchVertical:
        return k < 2 ? foundation::localized(atLeastTwo)
                     : foundation::localized(QStringLiteral("进入竖向拼图预览（{0} 张）· 可调间距、边框与顺序"), args);
    case HandleZone::stitchHorizontal:
        return k < 2 ? foundation::localized(atLeastTwo)
                     : foundation::localized(QStringLiteral("进入横向拼图预览（{0} 张）· 可调间距、边框与顺序"), args);
    case HandleZone::compare:
        // Too many images is a separate message from too few, since compare alone has an upper
        // limit.
        if (k > 4) {
            return foundation::localized(QStringLiteral("同步对比最多支持 4 张（已选 {0} 张）"), args);
        }
        return k < 2 ? foundation::localized(atLeastTwo)
                     : foundation::localized(QStringLiteral("进入同步对比（{0} 张）"), args);
    case HandleZone::airDrop:
        return k < 1 ? foundation::localized(QStringLiteral("请至少选择 1 张图片"))
                     : countedText(k, foundation::textKey("通过隔空投送发送所选 1 张图片"),
                                   foundation::textKey("通过隔空投送发送所选 {0} 张图片"));
    case HandleZone::exit:
        return foundation::localized(QStringLiteral("退出多选（Esc）"));
    }
    return {};
}

} // namespace vq::shelf
