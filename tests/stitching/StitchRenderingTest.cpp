#include "foundation/PirkError.h"
#include "stitching/StitchRendering.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace vq;
using ShelfImageStitcher::Direction;

namespace {

QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).toRgb();
}

TEST(StitchRendering, alignedSourcesTakeThePlannedSizes)
{
    const QList<QImage> images{solid(1000, 500, Qt::red), solid(1003, 500, Qt::blue)};
    const QList<QImage> aligned = alignStitchSources(images, Direction::vertical);
    ASSERT_EQ(aligned.size(), 2);
    EXPECT_EQ(aligned[0].size(), QSize(1003, 502));
    EXPECT_EQ(aligned[1].size(), QSize(1003, 500));
    // One image cannot be laid out: returned as it is.
    EXPECT_EQ(alignStitchSources({images[0]}, Direction::vertical)[0].size(), QSize(1000, 500));
}

TEST(StitchRendering, staleAlignedListFallsBackToScalingWithTheSameResult)
{
    const QList<QImage> images{solid(1000, 500, Qt::red), solid(1003, 500, Qt::blue), solid(900, 300, Qt::green)};
    const QList<QImage> aligned = alignStitchSources(images, Direction::vertical);
    const StitchRendering matching = renderStitchImage(images, aligned, Direction::vertical, 10, 0,
                                                       StitchBackgroundColor::white());
    const StitchRendering stale = renderStitchImage(images, aligned.mid(0, 2), Direction::vertical, 10, 0,
                                                    StitchBackgroundColor::white());
    EXPECT_EQ(matching.image.size(), stale.image.size());
    EXPECT_EQ(matching.itemFrames, stale.itemFrames);
    EXPECT_EQ(at(stale.image, 500, 250), QColor(Qt::red));
    EXPECT_EQ(at(stale.image, 500, 502 + 10 + 250), QColor(Qt::blue));
}

TEST(StitchRendering, backgroundFillsGapsAndBorderOrLeavesThemClear)
{
    const QList<QImage> images{solid(40, 30, Qt::red), solid(40, 30, Qt::blue)};
    const StitchRendering white = renderStitchImage(images, {}, Direction::vertical, 10, 5, StitchBackgroundColor::white());
    const StitchRendering clear = renderStitchImage(images, {}, Direction::vertical, 10, 5,
                                                    StitchBackgroundColor::transparent());
    ASSERT_EQ(white.image.size(), QSize(50, 80));
    for (const QPoint p : {QPoint(0, 0), QPoint(25, 2), QPoint(25, 39), QPoint(49, 79)}) {
        EXPECT_EQ(at(white.image, p.x(), p.y()), QColor(Qt::white)) << p.x() << "," << p.y();
        EXPECT_EQ(qAlpha(clear.image.pixel(p)), 0) << p.x() << "," << p.y();
    }
    EXPECT_EQ(at(clear.image, 25, 20), QColor(Qt::red));
    EXPECT_EQ(at(clear.image, 25, 60), QColor(Qt::blue));
}

// The frames are what the reorder overlay and the pointer use: the pixels must be where they
// say, also when centring leaves an odd pixel (it goes below, in both the frame and the image).
TEST(StitchRendering, pixelsLieExactlyInTheirFramesForOddCentring)
{
    const QList<QImage> images{solid(30, 100, Qt::red), solid(30, 101, Qt::blue)};
    const StitchRendering out = renderStitchImage(images, {}, Direction::horizontal, 0, 0,
                                                  StitchBackgroundColor::white());
    ASSERT_EQ(out.itemFrames[0], QRectF(0, 0, 30, 100));
    EXPECT_EQ(at(out.image, 15, 0), QColor(Qt::red));
    EXPECT_EQ(at(out.image, 15, 99), QColor(Qt::red));
    EXPECT_EQ(at(out.image, 15, 100), QColor(Qt::white));

    const QList<QImage> upright{solid(101, 30, Qt::red), solid(100, 30, Qt::blue)};
    const StitchRendering column = renderStitchImage(upright, {}, Direction::vertical, 0, 0,
                                                     StitchBackgroundColor::white());
    ASSERT_EQ(column.itemFrames[1], QRectF(0, 30, 100, 30));
    EXPECT_EQ(at(column.image, 0, 45), QColor(Qt::blue));
    EXPECT_EQ(at(column.image, 100, 45), QColor(Qt::white));
}

TEST(StitchRendering, aTallResultComposedInBandsHasEveryRowFromItsItemOrTheBackground)
{
    // Opaque and translucent items, in both directions, over many bands of rows.
    QImage opaque(61, 700, QImage::Format_RGB32);
    opaque.fill(Qt::red);
    const QImage translucent = solid(61, 700, QColor(0, 0, 255, 128));
    for (const Direction direction : {Direction::vertical, Direction::horizontal}) {
        const QList<QImage> images{opaque, translucent, opaque};
        const StitchRendering out = renderStitchImage(images, alignStitchSources(images, direction), direction, 7, 3,
                                                      StitchBackgroundColor::white());
        const QImage blended = [&] {
            QImage one(1, 1, QImage::Format_RGBA8888_Premultiplied);
            one.fill(Qt::white);
            QPainter(&one).drawImage(0, 0, translucent.copy(0, 0, 1, 1));
            return one;
        }();
        for (int y = 0; y < out.image.height(); ++y) {
            for (int x : {0, 1, out.image.width() / 2, out.image.width() - 1}) {
                QColor expected = Qt::white;
                for (int i = 0; i < 3; ++i) {
                    if (out.itemFrames[i].contains(QPointF(x + 0.5, y + 0.5))) {
                        expected = i == 1 ? blended.pixelColor(0, 0) : QColor(Qt::red);
                    }
                }
                ASSERT_EQ(at(out.image, x, y), expected) << int(direction) << " at " << x << "," << y;
            }
        }
    }
}

TEST(StitchRendering, tooLargeOutputIsRefusedWithItsMessage)
{
    // Equal widths are kept as they are: 40,001 is past the bitmap's side limit.
    const QList<QImage> images{solid(40'001, 1, Qt::red), solid(40'001, 1, Qt::red)};
    try {
        renderStitchImage(images, {}, Direction::vertical, 0, 0, StitchBackgroundColor::white());
        ADD_FAILURE() << "no error";
    } catch (const PirkError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("图片过大或无法分配内存"));
    }
}

} // namespace
