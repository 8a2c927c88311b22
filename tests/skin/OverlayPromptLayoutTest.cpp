#include "skin/OverlayPromptLayout.h"

#include "SkinTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vq::skin::prompt;

namespace {

class PromptLayout : public ::testing::Test {
protected:
    void SetUp() override { vq::test::pinInterfaceFont(); }

    static PromptRow row(const char* text, bool compact = false)
    {
        return layoutRow(tokenize(QString::fromUtf8(text)), Metrics(compact, 12.5));
    }
    static QList<Role> roles(const PromptRow& row)
    {
        QList<Role> out;
        for (const PlacedItem& item : row.items) {
            out.append(item.role);
        }
        return out;
    }
};

} // namespace

TEST_F(PromptLayout, MetricsRoundFontsToHalfPointsAndScaleForCompact)
{
    const Metrics regular(false, 12.5);
    EXPECT_EQ(regular.primaryFont.pixelSize(), 13); // 13
    EXPECT_EQ(regular.primaryKeyFont.pixelSize(), 12); // 11.7 -> 11.5 -> 12 px
    EXPECT_EQ(regular.secondaryFont.pixelSize(), 12); // 12
    EXPECT_EQ(regular.secondaryKeyFont.pixelSize(), 11); // 11
    EXPECT_EQ(regular.primaryFont.weight(), QFont::DemiBold);
    EXPECT_EQ(regular.secondaryFont.weight(), QFont::Medium);
    EXPECT_EQ(regular.separatorFont.weight(), QFont::Normal);
    const Metrics compact(true, 12.5);
    EXPECT_EQ(compact.secondaryKeyFont.pixelSize(), 10); // max(9.9, 9.5) -> 10
    EXPECT_EQ(Metrics(true, 8).secondaryKeyFont.pixelSize(), 10); // never below 9.5
    EXPECT_DOUBLE_EQ(compact.horizontalPadding, 12.5);
    EXPECT_DOUBLE_EQ(compact.firstSegmentGap, 16);
}

TEST_F(PromptLayout, RolesAndGapsOfTheWorkedExamples)
{
    const Metrics m(false, 12.5);
    {
        // Main instruction, then an Esc hint: divider in the middle of the first gap.
        const PromptRow r = row("拖动框选截图 · Esc / 右键取消");
        EXPECT_EQ(roles(r),
                  (QList<Role>{Role::primaryText, Role::divider, Role::escapeKey, Role::separator, Role::escapeKey,
                               Role::escapeText}));
        const PlacedItem& text = r.items[0];
        EXPECT_DOUBLE_EQ(r.items[1].x, text.width + m.firstSegmentGap / 2);
        EXPECT_DOUBLE_EQ(r.items[2].x, text.width + m.firstSegmentGap);
        EXPECT_DOUBLE_EQ(r.items[3].x, r.items[2].x + r.items[2].width + m.separatorGap);
        EXPECT_DOUBLE_EQ(r.items[4].x, r.items[3].x + r.items[3].width + m.separatorGap);
        EXPECT_DOUBLE_EQ(r.items[5].x, r.items[4].x + r.items[4].width + m.tokenGap);
        EXPECT_GE(r.items[2].width, m.secondaryKeyMinWidth);
        EXPECT_DOUBLE_EQ(r.width, std::ceil(r.items[5].x + r.items[5].width));
    }
    {
        // Later segments are secondary, with the segment gap and no second divider.
        const PromptRow r = row("点击锁定此框体尺寸 · 松开 ⌥ 回窗口锚定 · 空格切回自由测量");
        EXPECT_EQ(roles(r),
                  (QList<Role>{Role::primaryText, Role::divider, Role::secondaryKey, Role::secondaryText,
                               Role::secondaryKey, Role::secondaryText}));
        EXPECT_DOUBLE_EQ(r.items[4].x, r.items[3].x + r.items[3].width + m.segmentGap);
    }
    {
        // A parenthetical tail is dimmer; the key after "，" follows at a gap of 1 and is
        // secondary because the parenthesis is still open.
        const PromptRow r = row("拖动测量（靠近边缘自动磁吸 · ⌘ 取消）· Esc 退出");
        EXPECT_EQ(roles(r),
                  (QList<Role>{Role::primaryText, Role::tailText, Role::secondaryKey, Role::secondaryText,
                               Role::divider, Role::escapeKey, Role::escapeText}));
        EXPECT_EQ(r.items[0].text, "拖动测量");
        EXPECT_EQ(r.items[1].text, "（靠近边缘自动磁吸，");
        EXPECT_DOUBLE_EQ(r.items[2].x, r.items[1].x + r.items[1].width + 1);
        // The command sign reads as the key Linux users press, and the cap is sized for it.
        EXPECT_EQ(r.items[2].text, "Ctrl");
        EXPECT_EQ(row("松开 ⌥ 回窗口锚定").items[0].text, "松开 Alt");
    }
    {
        // A key that opens the main instruction is a primary cap with its minimum width;
        // a text starting with a closing parenthesis follows at a gap of 2.
        const PromptRow r = row("Esc");
        ASSERT_EQ(roles(r), QList<Role>{Role::primaryKey});
        EXPECT_GE(r.items[0].width, m.primaryKeyMinWidth);
        const PromptRow closing = layoutRow({{Token::key("⌘"), Token::text("）完")}}, m);
        EXPECT_DOUBLE_EQ(closing.items[1].x, closing.items[0].width + 2);
        // Only the first two tokens of the main instruction are primary.
        const PromptRow three = row("空格 ⌘ 锁定");
        EXPECT_EQ(roles(three), (QList<Role>{Role::primaryKey, Role::primaryKey, Role::secondaryText}));
    }
}

TEST_F(PromptLayout, PreferredWidthFallsBackToCompactAndNeverBelow72)
{
    const QString text = QString::fromUtf8("拖动框选截图 · Esc / 右键取消");
    const QList<Segment> segments = tokenize(text);
    const double regular = 2 * 16.5 + measure(segments, Metrics(false, 12.5));
    const double compact = 2 * 12.5 + measure(segments, Metrics(true, 12.5));
    ASSERT_LT(compact, regular);
    EXPECT_DOUBLE_EQ(preferredWidth(text, 12.5, 2000), std::ceil(regular));
    EXPECT_DOUBLE_EQ(preferredWidth(text, 12.5, regular - 1), std::ceil(compact));
    EXPECT_DOUBLE_EQ(preferredWidth(text, 12.5, compact - 10), compact - 10); // capped at the maximum
    EXPECT_DOUBLE_EQ(preferredWidth("Esc", 12.5, 2000), 72);
    EXPECT_DOUBLE_EQ(preferredWidth("Esc", 12.5, 50), 50);
}
