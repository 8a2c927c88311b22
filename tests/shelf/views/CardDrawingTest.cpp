// The colour ring's turn changes no pixel outside the bands a turn repaints, for the film sizes
// the shelf shows, at scale 1 and 2.
#include "shelf/views/CardDrawing.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

// Draws the border for one turn on a clear 240 x 160 pt canvas. Two calls that differ only in the
// turn can be compared pixel by pixel.
QImage ring(const QRectF& film, double turn, double scale)
{
    QImage image(QSize(240, 160) * scale, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter work in points while the image holds scale times as many pixels each way.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawRecentBorder(painter, film, {true, turn, false, false});
    return image;
}

TEST(CardDrawing, RingTurnsOnlyWithinItsBands)
{
    // Fractional origins put some edges between pixels, where antialiasing reaches into the
    // neighbouring pixel.
    const QRectF films[] = {QRectF(20.4, 12.7, 170, 106.25), QRectF(30, 10, 60, 130), QRectF(8.5, 9.5, 30, 20)};
    for (const QRectF& film : films) {
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << film.width() << "x" << film.height() << " at " << scale);
            QRegion bands;
            for (const QRectF& band : recentRingBands(film)) {
                // Bands come in points but pixels are compared, hence the scaling. The aligned
                // rectangle grows outwards to whole pixels, so a partly covered pixel counts as
                // inside.
                bands += QRectF(band.topLeft() * scale, band.size() * scale).toAlignedRect();
            }
            int changed = 0;
            int outside = 0;
            for (const auto& [from, to] : {std::pair{0.0, 1.3}, std::pair{0.2, 4.0}}) {
                const QImage a = ring(film, from, scale);
                const QImage b = ring(film, to, scale);
                for (int y = 0; y < a.height(); ++y) {
                    for (int x = 0; x < a.width(); ++x) {
                        if (a.pixel(x, y) != b.pixel(x, y)) {
                            ++changed;
                            outside += bands.contains(QPoint(x, y)) ? 0 : 1;
                        }
                    }
                }
            }
            // Without this check, a ring that did not move or was not drawn would pass the one
            // below.
            EXPECT_GT(changed, 0);
            EXPECT_EQ(outside, 0);
        }
    }
}

} // namespace
} // namespace vq::shelf
