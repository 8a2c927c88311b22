#include "skin/RoundedRectPath.h"

#include "SkinTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace vq;
using namespace vq::skin;

namespace {

QPainterPath plainRect(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QImage filled(const QRectF& rect, double radius, QSize size)
{
    QImage image = test::blankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRectPath(rect, radius), Qt::black);
    return image;
}

} // namespace

TEST(ContinuousRoundedRectPath, FallsBackToPlainAndCircularShapes)
{
    EXPECT_EQ(continuousRoundedRectPath({0, 0, 0, 20}, 5), plainRect({0, 0, 0, 20}));
    EXPECT_EQ(continuousRoundedRectPath({0, 0, 30, -1}, 5), plainRect({0, 0, 30, -1}));
    EXPECT_EQ(continuousRoundedRectPath({0, 0, 30, 20}, 0.5), plainRect({0, 0, 30, 20}));

    // A full capsule leaves the sides no room: the ordinary rounded rect, also when over-asked.
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(0, 0, 60, 20), 10, 10);
    EXPECT_EQ(continuousRoundedRectPath({0, 0, 60, 20}, 10), capsule);
    EXPECT_EQ(continuousRoundedRectPath({0, 0, 60, 20}, 40), capsule);
}

TEST(ContinuousRoundedRectPath, StraightSidesEndWhereTheCornerTableSays)
{
    struct Case {
        QRectF rect;
        double radius;
        double sideEnd; // e: distance from the corner where the straight side ends
    };
    // room = half / r - 1; t = min(room / 0.52866483, 1); e = (1 + 0.52866483 t) r
    const double room = 20.0 / 16 - 1; // 0.25, so t is interpolated
    const Case cases[] = {
        {{10, 10, 100, 80}, 8, 1.52866483 * 8}, // t = 1
        {{0, 0, 100, 40}, 16, (1 + 0.52866483 * (room / 0.52866483)) * 16}, // t < 1
    };
    for (const Case& c : cases) {
        const QPainterPath path = continuousRoundedRectPath(c.rect, c.radius);
        ASSERT_GE(path.elementCount(), 2);
        EXPECT_NEAR(path.elementAt(0).x, c.rect.left() + c.sideEnd, 1e-6);
        EXPECT_NEAR(path.elementAt(0).y, c.rect.top(), 1e-9);
        EXPECT_NEAR(path.elementAt(1).x, c.rect.right() - c.sideEnd, 1e-6);
        EXPECT_EQ(path.boundingRect(), c.rect);
    }
}

TEST(ContinuousRoundedRectPath, FillsSymmetricallyWithSoftCorners)
{
    const QImage image = filled({0, 0, 120, 60}, 14, {120, 60});
    EXPECT_EQ(qAlpha(image.pixel(60, 30)), 255); // inside
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0); // corners cut away
    EXPECT_EQ(qAlpha(image.pixel(119, 59)), 0);
    EXPECT_EQ(qAlpha(image.pixel(60, 0)), 255); // straight sides reach the rect
    EXPECT_EQ(qAlpha(image.pixel(0, 30)), 255);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const int a = qAlpha(image.pixel(x, y));
            ASSERT_NEAR(a, qAlpha(image.pixel(119 - x, y)), 2) << x << "," << y;
            ASSERT_NEAR(a, qAlpha(image.pixel(x, 59 - y)), 2) << x << "," << y;
        }
    }
    // The continuous corner starts curving earlier than a circular arc of the same radius:
    // one pixel in from the corner along the top edge, at x = r, it is not yet fully covered.
    EXPECT_LT(qAlpha(image.pixel(14, 0)), 255);
}
