// The plucked cord filled piece by piece paints exactly the pixels the whole outline paints: no
// seam where two pieces meet, nothing lost at the ends, at every scale and offset the shelf uses.
#include "shelf/views/Cord.h"
#include "shelf/views/PolylineFill.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

// The cord as the shelf builds it while plucked: a point every 6 pt, bent around the pluck.
QPainterPath pluckedCord(double width, double pluckX, double displacement)
{
    const CordPluck pluck{pluckX, displacement};
    QPainterPath cord;
    cord.moveTo(18, cordY(18, width, 0, pluck));
    for (double x = 24; x < width - 18; x += 6) {
        cord.lineTo(x, cordY(x, width, 0, pluck));
    }
    cord.lineTo(width - 18, cordY(width - 18, width, 0, pluck));
    return cord;
}

struct Case {
    const char* name;
    double scale;
    QPointF offset; // the layer's translation, as the cord's picture sets it
    double displacement;
};

QImage render(const Case& c, const QPainterPath& cord, bool piecewise)
{
    QImage image(QSize(int(1200 * c.scale), int(60 * c.scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(c.offset);
    QPainterPathStroker stroker;
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setWidth(2.0);
    // Translucent ink: a pixel painted twice, or half by each of two pieces, would show.
    const QColor ink(242, 246, 252, 240);
    if (piecewise) {
        fillStrokedPolyline(p, cord, stroker, ink);
    } else {
        p.fillPath(stroker.createStroke(cord), ink);
    }
    return image;
}

TEST(PolylineFill, PiecesPaintWhatTheWholeOutlinePaints)
{
    const Case cases[] = {
        {"scale 1", 1, {-4, -2}, -4.2},
        {"scale 2", 2, {-4, -2}, 6.0},
        {"scale 2, half a point over", 2, {-4.5, -2}, -4.2},
        {"scale 3, a deep pluck", 3, {-10, 0}, 12.0},
        {"scale 1.5 (cuts between pixels: filled whole)", 1.5, {-4, -2}, -4.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath cord = pluckedCord(1180, 590, c.displacement);
        ASSERT_GT(cord.elementCount(), 100);
        const QImage whole = render(c, cord, false);
        const QImage pieces = render(c, cord, true);
        EXPECT_EQ(pieces, whole);
        // The outline was drawn at all: the middle of the cord is inked.
        const QPointF middle = (QPointF(590, cordY(590, 1180, 0, {590, c.displacement})) + c.offset) * c.scale;
        EXPECT_GT(qAlpha(pieces.pixel(middle.toPoint())), 100);
    }
}

TEST(PolylineFill, AShortLineIsFilledWhole)
{
    QPainterPath line(QPointF(10, 10));
    line.lineTo(16, 11);
    line.lineTo(22, 10);
    const Case c{"short", 2, {0, 0}, 0};
    EXPECT_EQ(render(c, line, true), render(c, line, false));
}

} // namespace
} // namespace vq::shelf
