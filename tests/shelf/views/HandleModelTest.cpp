#include "shelf/views/HandleModel.h"

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

// Six points per character, so the widths below follow from the texts' lengths.
const TextMeasure kMeasure = [](const QString& text, const QFont&) { return 6.0 * double(text.size()); };

// An expanded shelf of six films in select mode, with the given number chosen.
HandleState choosing(int chosen, double gap = 0)
{
    HandleState state;
    state.count = 6;
    state.expanded = true;
    state.comparisonCount = chosen;
    state.selectMode = true;
    state.fusedIslandGapWidth = gap;
    return state;
}

TEST(HandleModel, TitlesAndHintsFollowTheState)
{
    // The default state is collapsed and outside select mode; the tests set only what differs from
    // it.
    HandleState collapsed;
    collapsed.count = 3;
    EXPECT_EQ(handleTitle(collapsed), QStringLiteral("展开展示架 · 3 / 10"));
    EXPECT_EQ(handleHintText(collapsed, std::nullopt), QStringLiteral("鼠标靠近屏幕顶部即可展开展示架"));

    HandleState empty;
    empty.expanded = true;
    EXPECT_EQ(handleTitle(empty), QStringLiteral("收起展示架 · 0 / 10 · 截图会挂在这里"));
    EXPECT_EQ(handleHintText(empty, std::nullopt), QStringLiteral("点击收起 · 长按静默展示架 · 右键更多"));

    HandleState comparing = choosing(2);
    comparing.preferredMultiAction = ShelfMultiAction::compare;
    EXPECT_EQ(handleTitle(comparing), QStringLiteral("已选 2 张 · 同步对比"));

    struct HintCase {
        int chosen;
        std::optional<HandleZone> zone;
        const char* text;
    };
    // Without a zone the hint describes the whole bar, and it changes once something is chosen.
    // Over a zone it explains the action, or why the number chosen does not suit it: stitching
    // needs 2, comparing takes at most 4, and sending needs 1.
    const HintCase hints[] = {
        {0, std::nullopt, "点选卡片进行拼图、对比或隔空投送 · Esc 退出"},
        {3, std::nullopt, "按住拖动抓取已选 3 张"},
        {0, HandleZone::grab, "点选图片后可从这里一起拖出"},
        {1, HandleZone::stitchVertical, "请至少选择 2 张图片"},
        {2, HandleZone::stitchHorizontal, "进入横向拼图预览（2 张）· 可调间距、边框与顺序"},
        {5, HandleZone::compare, "同步对比最多支持 4 张（已选 5 张）"},
        {4, HandleZone::compare, "进入同步对比（4 张）"},
        {0, HandleZone::airDrop, "请至少选择 1 张图片"},
        {2, HandleZone::exit, "退出多选（Esc）"},
    };
    for (const HintCase& h : hints) {
        EXPECT_EQ(handleHintText(choosing(h.chosen), h.zone), QString::fromUtf8(h.text));
    }
}

TEST(HandleModel, SelectionBarSwitchesToCompactLabelsExactlyWhenItMustFit)
{
    // Counter "已选 2 张" = 36 + 31; each label 24 + 33 with icons, 24 + 13 without; need = 364.
    const auto wide = handleZoneLayout(choosing(2), QRectF(0, 0, 363, 30), kMeasure);
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->showsIcons);
    EXPECT_EQ(wide->grip, QRectF(4.5, 3, 67, 24));
    EXPECT_EQ(wide->gripDividerX, 78.5);
    EXPECT_EQ(wide->close, QRectF(337.5, 5, 20, 20));
    // The 363 pt bar is 1 pt short, so the four labels share 227 of their 228 pt. Each 57 becomes
    // 56.75 and is cut to 56; the last gets 227 - 3 x 56 = 59. Gaps of 4 pt put the segments 60 pt
    // apart.
    EXPECT_EQ(wide->segments[0], QRectF(85.5, 3, 56, 24)) << "factor 227/228";
    EXPECT_EQ(wide->segments[3], QRectF(265.5, 3, 59, 24)) << "the last one takes the rest";

    const auto narrow = handleZoneLayout(choosing(2), QRectF(0, 0, 362, 30), kMeasure);
    ASSERT_TRUE(narrow);
    EXPECT_FALSE(narrow->showsIcons);
    // 24 + 13 = 37 is the label's natural width; compact segments are not stretched to use the
    // spare room.
    EXPECT_EQ(narrow->segments[0].width(), 37);

    const auto tight = handleZoneLayout(choosing(2), QRectF(0, 0, 160, 30), kMeasure);
    ASSERT_TRUE(tight);
    EXPECT_EQ(tight->segments[0].width(), 25);
    EXPECT_EQ(tight->segments[3].width(), 26) << "the last segment keeps its minimum";

    // One point narrower than the tightest bar above, and there is no layout at all, so callers
    // must handle an empty result.
    EXPECT_FALSE(handleZoneLayout(choosing(2), QRectF(0, 0, 159, 30), kMeasure));
    HandleState notChoosing = choosing(0);
    // 400 pt would be ample, so only the missing select mode can explain the empty result.
    notChoosing.selectMode = false;
    EXPECT_FALSE(handleZoneLayout(notChoosing, QRectF(0, 0, 400, 30), kMeasure));
}

TEST(HandleModel, HitTestsGiveTheCloseButtonAndGripSomeSlack)
{
    const QRectF bounds(0, 0, 363, 30);
    const HandleState state = choosing(2);
    // The close button ends at 357.5, so this point is outside what is drawn but still counts as a
    // hit.
    EXPECT_EQ(handleZoneAt(state, bounds, {359.5, 15}, kMeasure), HandleZone::exit) << "2 pt right of close";
    EXPECT_EQ(handleZoneAt(state, bounds, {4, 2}, kMeasure), HandleZone::grab) << "grown grip";
    EXPECT_EQ(handleZoneAt(state, bounds, {230, 15}, kMeasure), HandleZone::compare);
    // The first segment ends at 85.5 + 56 = 141.5 and the second starts at 145.5; the gap belongs
    // to neither.
    EXPECT_EQ(handleZoneAt(state, bounds, {143, 15}, kMeasure), std::nullopt) << "gap between segments";
    EXPECT_EQ(handleZoneAt(state, QRectF(0, 0, 150, 30), {140, 15}, kMeasure), std::nullopt) << "too narrow";
    EXPECT_TRUE(handleIsGripAt(state, bounds, {30, 15}, kMeasure));
    EXPECT_FALSE(handleIsGripAt(state, bounds, {4, 2}, kMeasure)) << "the cursor area has no slack";
}

TEST(HandleModel, PreferredWidths)
{
    HandleState collapsed;
    // The minimum of 76 wins even over a smaller limit of 60.
    EXPECT_EQ(handlePreferredWidth(collapsed, std::nullopt, std::nullopt, 60, kMeasure), 76);
    collapsed.fusedIslandGapWidth = 180.4;
    // The gap adds 128 pt of handle around it: 180.4 + 128 = 308.4, rounded up to 309.
    EXPECT_EQ(handlePreferredWidth(collapsed, std::nullopt, std::nullopt, 1000, kMeasure), 309);
    EXPECT_EQ(handlePreferredWidth(collapsed, std::nullopt, std::nullopt, 200, kMeasure), 200);

    // One point more than the bar in the layout test, so at this width the labels need no
    // squeezing.
    EXPECT_EQ(handlePreferredWidth(choosing(2), std::nullopt, std::nullopt, 1000, kMeasure), 364);
    EXPECT_EQ(handlePreferredWidth(choosing(2), std::nullopt, std::nullopt, 300, kMeasure), 300);

    // The state itself stays collapsed; the two optional arguments stand in for its expanded flag
    // and film count, giving the width of a state not yet entered.
    HandleState empty;
    // "截图会挂在这里" = 42: 2 x ceil((42 + 95) / 2).
    EXPECT_EQ(handlePreferredWidth(empty, true, 0, 1000, kMeasure), 138);
    // The label would need 138, yet a limit of 147 already drops it and gives the minimum width.
    EXPECT_EQ(handlePreferredWidth(empty, true, 0, 147, kMeasure), 76);
    EXPECT_EQ(handlePreferredWidth(empty, true, 3, 1000, kMeasure), 76);
    empty.fusedIslandGapWidth = 100;
    EXPECT_EQ(handlePreferredWidth(empty, true, 0, 1000, kMeasure), 100 + 2 * 68);

    empty.expanded = true;
    empty.fusedIslandGapWidth = 0;
    // The limit is inclusive: the label shows at exactly 140 pt.
    EXPECT_TRUE(handleShowsEmptyLabel(empty, 140));
    EXPECT_FALSE(handleShowsEmptyLabel(empty, 139));
}

} // namespace
} // namespace vq::shelf
