// Where the rulers' labels, ticks and gap labels go, and what the screen ruler reads.
#include "inspection/EdgeDistances.h"
#include "inspection/PrecisionRulerOverlay.h"
#include "inspection/RulerDrawing.h"
#include "inspection/RulerLabel.h"

#include <gtest/gtest.h>

#include <QPainterPath>

using namespace vq;
using namespace vq::inspection;

namespace {

const QSizeF kView(800, 600);

TEST(RulerLabel, StaysSixPointsInsideOnWholePoints)
{
    const QRectF right = rulerLabelRect(QStringLiteral("120 px"), RulerLabelSize::compact, {795, 300}, kView);
    EXPECT_DOUBLE_EQ(right.right(), 800 - 6);
    const QRectF top = rulerLabelRect(QStringLiteral("120 px"), RulerLabelSize::small, {400, 2}, kView);
    EXPECT_DOUBLE_EQ(top.top(), 6);
    EXPECT_EQ(top.height(), 18);
    const QRectF odd = rulerLabelRect(QStringLiteral("7 px"), RulerLabelSize::regular, {100.3, 100.3}, kView);
    EXPECT_EQ(odd.x(), std::round(odd.x()));
    EXPECT_EQ(odd.y(), std::round(odd.y()));
    // Capped at the view less 12, never under 22; a view too narrow starts it at 6.
    const QString wide(300, QLatin1Char('8'));
    EXPECT_DOUBLE_EQ(rulerLabelRect(wide, RulerLabelSize::regular, {400, 300}, kView).width(), 800 - 12);
    const QRectF narrow = rulerLabelRect(QStringLiteral("1234 px"), RulerLabelSize::regular, {10, 10}, QSizeF(20, 20));
    EXPECT_DOUBLE_EQ(narrow.width(), 22);
    EXPECT_DOUBLE_EQ(narrow.x(), 6);
}

TEST(RulerDrawing, TicksEveryTenPointsLongerEveryFifthAndTenth)
{
    const auto ticks = [](const QRectF& r) {
        QList<QLineF> lines;
        const QPainterPath path = rulerTicksPath(r);
        for (int i = 0; i + 1 < path.elementCount(); i += 2) {
            lines.append(QLineF(path.elementAt(i), path.elementAt(i + 1)));
        }
        return lines;
    };
    EXPECT_EQ(ticks({0, 0, 36, 20}).size(), 3); // top ticks at 10, 20, 30; the box is too low for left ones
    EXPECT_TRUE(ticks({0, 0, 35, 20}).isEmpty());
    const QList<QLineF> top = ticks({0, 0, 120, 20});
    ASSERT_GE(top.size(), 10);
    EXPECT_DOUBLE_EQ(top[4].length(), 5); // 50 pt
    EXPECT_DOUBLE_EQ(top[9].length(), 7); // 100 pt
    EXPECT_DOUBLE_EQ(top[0].length(), 3);
    // A tick needs the box 6 points taller than itself: at 12 pt high the 7 pt tick goes.
    const QList<QLineF> low = ticks({0, 0, 120, 12});
    EXPECT_EQ(low.size(), top.size() - 1);
}

TEST(RulerDrawing, BoxLabelsMoveInsideNearTheTopOrAnAvoidRect)
{
    const QString text = QStringLiteral("200 px");
    EXPECT_EQ(rulerWidthLabelCentre({100, 20, 200, 100}, text, kView, {}), QPointF(200, 35));
    EXPECT_EQ(rulerWidthLabelCentre({100, 200, 200, 100}, text, kView, {}), QPointF(200, 186));
    EXPECT_EQ(rulerWidthLabelCentre({100, 200, 200, 100}, text, kView, {QRectF(150, 170, 100, 10)}), QPointF(200, 215));
    EXPECT_EQ(rulerHeightLabelCentre({100, 200, 200, 100}, kView), QPointF(330, 250));
    EXPECT_EQ(rulerHeightLabelCentre({500, 200, 260, 100}, kView), QPointF(470, 250)); // near the right edge
    EXPECT_EQ(rulerSummaryLabelCentre({100, 200, 200, 100}, kView), QPointF(200, 320));
    EXPECT_EQ(rulerSummaryLabelCentre({100, 500, 200, 80}, kView), QPointF(200, 480));
    EXPECT_EQ(rulerSummaryLabelCentre({100, 5, 200, 590}, kView), QPointF(200, 18));
}

TEST(EdgeDistances, GapLabelsFromTheirThresholdInPixels)
{
    // Left 56 (labelled), right 800 - 755 = 45 (not), top 60, bottom 600 - 539 = 61 (under 62).
    const QList<EdgeGapLabel> labels = edgeGapLabels({56, 60, 699, 479}, kView, 2, {});
    QStringList texts;
    for (const EdgeGapLabel& l : labels) {
        texts.append(l.text);
    }
    EXPECT_EQ(texts, QStringList({QStringLiteral("112"), QStringLiteral("120")}));
    // A left gap of 55 has no label; the bottom one gets its label at 62.
    const QList<EdgeGapLabel> left55 = edgeGapLabels({55, 10, 700, 40}, kView, 1, {});
    ASSERT_EQ(left55.size(), 1);
    EXPECT_EQ(left55.first().text, QStringLiteral("550"));
    const QList<EdgeGapLabel> bottom62 = edgeGapLabels({60, 2, 739, 536}, kView, 1, {});
    ASSERT_EQ(bottom62.size(), 2);
    EXPECT_EQ(bottom62.first().text, QStringLiteral("60"));
    EXPECT_EQ(bottom62.last().text, QStringLiteral("62"));
    // A label that would come within 6 points of an avoid rect is left out; the others stay.
    const QList<EdgeGapLabel> avoided = edgeGapLabels({56, 60, 699, 479}, kView, 2, {QRectF(20, 290, 10, 10)});
    ASSERT_EQ(avoided.size(), 1);
    EXPECT_EQ(avoided.first().text, QStringLiteral("120"));
}

TEST(PrecisionRuler, PointerReadOutInPixelsAndItsPlace)
{
    PrecisionRulerOverlay ruler;
    ruler.scale = 2;
    ruler.pointer = QPointF(100.25, 40.75);
    EXPECT_EQ(ruler.pointerText(), QStringLiteral("X 201  Y 82"));
    EXPECT_EQ(PrecisionRulerOverlay::pointerLabelCentre({100, 100}, kView), QPointF(152, 122));
    EXPECT_EQ(PrecisionRulerOverlay::pointerLabelCentre({710, 570}, kView), QPointF(658, 548));
}

} // namespace
