/*
 * Checks the pixels of a composed stitch against the frames reported with it. Sources are first
 * brought to their planned sizes by alignStitchSources, then renderStitchImage composes them, and
 * adoptStitchItemViews may afterwards swap the callers' images for views into the result. The view
 * tests depend on that order, since adoption needs the lists the render was given and the views it
 * returned. Plain colours serve where position matters, and patterned pictures where a shift of
 * one pixel must show.
 */
#include "foundation/PirkError.h"
#include "stitching/StitchRendering.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace vq;
using namespace vq::stitching;

namespace {

// ARGB32 keeps an alpha channel even for an opaque colour, which lets the same helper make
// translucent items; pattern() makes pictures without one.
QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QColor at(const QImage& image, int x, int y)
{
    // QColor's equality also compares the colour model, so the pixel is brought to RGB before it
    // meets a QColor made from a Qt colour name.
    return image.pixelColor(x, y).toRgb();
}

TEST(StitchRendering, alignedSourcesTakeThePlannedSizes)
{
    const QList<QImage> images{solid(1000, 500, Qt::red), solid(1003, 500, Qt::blue)};
    const QList<QImage> aligned = alignStitchSources(images, Direction::vertical);
    ASSERT_EQ(aligned.size(), 2);
    // The widths are three apart, so both go to 1003, and the height follows as 500 * 1003 / 1000
    // = 501.5, rounded to 502.
    EXPECT_EQ(aligned[0].size(), QSize(1003, 502));
    EXPECT_EQ(aligned[1].size(), QSize(1003, 500));
    // One image cannot be laid out: returned as it is.
    EXPECT_EQ(alignStitchSources({images[0]}, Direction::vertical)[0].size(), QSize(1000, 500));
}

TEST(StitchRendering, staleAlignedListFallsBackToScalingWithTheSameResult)
{
    const QList<QImage> images{solid(1000, 500, Qt::red), solid(1003, 500, Qt::blue), solid(900, 300, Qt::green)};
    const QList<QImage> aligned = alignStitchSources(images, Direction::vertical);
    const StitchRendering matching =
        renderStitchImage(images, aligned, Direction::vertical, 10, 0, skin::StitchBackgroundColor::white());
    // Two aligned images for three sources cannot be paired up, so the renderer has to scale from
    // the sources themselves.
    const StitchRendering stale =
        renderStitchImage(images, aligned.mid(0, 2), Direction::vertical, 10, 0, skin::StitchBackgroundColor::white());
    EXPECT_EQ(matching.image.size(), stale.image.size());
    EXPECT_EQ(matching.itemFrames, stale.itemFrames);
    EXPECT_EQ(at(stale.image, 500, 250), QColor(Qt::red));
    // The median of 1000, 1003 and 900 is 1000, so the red item keeps its 500 rows and the blue
    // one starts at 510. Row 762 is well inside it.
    EXPECT_EQ(at(stale.image, 500, 502 + 10 + 250), QColor(Qt::blue));
}

TEST(StitchRendering, backgroundFillsGapsAndBorderOrLeavesThemClear)
{
    const QList<QImage> images{solid(40, 30, Qt::red), solid(40, 30, Qt::blue)};
    const StitchRendering white =
        renderStitchImage(images, {}, Direction::vertical, 10, 5, skin::StitchBackgroundColor::white());
    const StitchRendering clear =
        renderStitchImage(images, {}, Direction::vertical, 10, 5, skin::StitchBackgroundColor::transparent());
    // Width is 40 + 2 * 5 = 50 and height is 5 + 30 + 10 + 30 + 5 = 80. The gap therefore covers
    // rows 35 to 44, which is where the point (25, 39) lies.
    ASSERT_EQ(white.image.size(), QSize(50, 80));
    for (const QPoint p : {QPoint(0, 0), QPoint(25, 2), QPoint(25, 39), QPoint(49, 79)}) {
        EXPECT_EQ(at(white.image, p.x(), p.y()), QColor(Qt::white)) << p.x() << "," << p.y();
        // Just the alpha is compared, because the colour of a fully transparent pixel carries no
        // meaning.
        EXPECT_EQ(qAlpha(clear.image.pixel(p)), 0) << p.x() << "," << p.y();
    }
    EXPECT_EQ(at(clear.image, 25, 20), QColor(Qt::red));
    EXPECT_EQ(at(clear.image, 25, 60), QColor(Qt::blue));
}

// The frames are what the reorder overlay and the pointer use: the pixels must be where they
// say, also when centring leaves an odd pixel (it goes below, in both the frame and the image).
TEST(StitchRendering, pixelsLieExactlyInTheirFramesForOddCentring)
{
    // Heights one apart are kept unscaled, leaving a single spare row to place: the red item
    // covers rows 0 to 99 and row 100 shows the background.
    const QList<QImage> images{solid(30, 100, Qt::red), solid(30, 101, Qt::blue)};
    const StitchRendering out =
        renderStitchImage(images, {}, Direction::horizontal, 0, 0, skin::StitchBackgroundColor::white());
    ASSERT_EQ(out.itemFrames[0], QRectF(0, 0, 30, 100));
    EXPECT_EQ(at(out.image, 15, 0), QColor(Qt::red));
    EXPECT_EQ(at(out.image, 15, 99), QColor(Qt::red));
    EXPECT_EQ(at(out.image, 15, 100), QColor(Qt::white));

    // The same check across the other axis, with the spare column at x = 100 beside the narrower
    // second item.
    const QList<QImage> upright{solid(101, 30, Qt::red), solid(100, 30, Qt::blue)};
    const StitchRendering column =
        renderStitchImage(upright, {}, Direction::vertical, 0, 0, skin::StitchBackgroundColor::white());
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
                                                      skin::StitchBackgroundColor::white());
        // The expected blend is painted by Qt itself on one white pixel, so its rounding does not
        // have to be reproduced by hand. The temporary painter is destroyed at the end of its
        // statement, before the image is returned.
        const QImage blended = [&] {
            QImage one(1, 1, QImage::Format_RGBA8888_Premultiplied);
            one.fill(Qt::white);
            QPainter(&one).drawImage(0, 0, translucent.copy(0, 0, 1, 1));
            return one;
        }();
        for (int y = 0; y < out.image.height(); ++y) {
            // Rows are checked completely but columns are sampled. With a border of 3, columns 0,
            // 1 and the last lie in the border. The middle one crosses the three items and both
            // gaps when stacked (x = 33 of 67), and runs through the translucent item side by side
            // (x = 101 of 203).
            for (int x : {0, 1, out.image.width() / 2, out.image.width() - 1}) {
                QColor expected = Qt::white;
                for (int i = 0; i < 3; ++i) {
                    // The pixel's centre is tested because QRectF::contains also accepts points on
                    // the edges; a corner would count the first pixel past an item as inside it.
                    if (out.itemFrames[i].contains(QPointF(x + 0.5, y + 0.5))) {
                        expected = i == 1 ? blended.pixelColor(0, 0) : QColor(Qt::red);
                    }
                }
                // A fatal assertion stops at the first wrong pixel instead of reporting thousands.
                ASSERT_EQ(at(out.image, x, y), expected) << int(direction) << " at " << x << "," << y;
            }
        }
    }
}

// Opaque, with a different pixel at every place, so a view one row or column off shows.
QImage pattern(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red moves by 7 from column to column and green by 13 from row to row, so direct
            // neighbours differ. The seed shifts the channels and so tells pictures of equal size
            // apart.
            image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 13 + seed) % 256, (x + y + seed * 31) % 256));
        }
    }
    return image;
}

bool samePixels(const QImage& a, const QImage& b)
{
    // QImage's equality is false for different formats, so both sides are converted first. Alpha
    // is dropped on the way, which suits opaque pictures.
    return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// The views let a stitch keep its sources' pixels in the result alone: they must be exactly the
// sources, live in the result's memory, outlive the result's other handles, and never write
// through to it.
TEST(StitchRendering, itemViewsAreTheSourcesInTheResultsOwnMemory)
{
    // Widths of 36 and 37 are within two pixels, so nothing is resampled and a view can match its
    // source exactly.
    QList<QImage> images{pattern(37, 20, 1), pattern(36, 23, 2), pattern(37, 9, 3)};
    QList<QImage> aligned = alignStitchSources(images, Direction::vertical);
    const QList<QImage> originals = images;
    QList<QImage> views;
    {
        // The result lives just in this block, so the checks after it run when the views alone can
        // keep the pixels alive.
        const StitchRendering out =
            renderStitchImage(images, aligned, Direction::vertical, 5, 4, skin::StitchBackgroundColor::white());
        ASSERT_EQ(out.itemViews.size(), 3);
        // constBits() reads the address without detaching; bits() could move a shared image to a
        // new buffer and make the range check pointless.
        const uchar* begin = out.image.constBits();
        const uchar* end = begin + out.image.sizeInBytes();
        for (int i = 0; i < 3; ++i) {
            const QImage& view = out.itemViews[i];
            ASSERT_FALSE(view.isNull()) << i;
            EXPECT_FALSE(view.hasAlphaChannel()) << i;
            EXPECT_TRUE(view.constBits() >= begin && view.constBits() < end) << i;
            EXPECT_TRUE(samePixels(view, out.image.copy(out.itemFrames[i].toRect()))) << i;
        }
        views = out.itemViews;
    }
    // The result's own handle is gone: the views hold its memory.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(samePixels(views[i], originals[i])) << i;
    }
    const QImage neighbour = views[1];
    QImage written = views[0];
    // The image shares its data with views[0], so this write has to go to a private copy. Writing
    // in place would change the view, and with it the memory of the whole composition.
    written.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_TRUE(samePixels(views[0], originals[0]));
    EXPECT_TRUE(samePixels(neighbour, originals[1]));
}

// Views replace the aligned images, and the sources only where alignment kept them: a source
// that was resampled is still needed to align it for the other direction.
TEST(StitchRendering, adoptedViewsComposeAsTheSourcesDidInEveryOrderAndDirection)
{
    const QList<QImage> images{pattern(400, 20, 1), pattern(400, 30, 2), pattern(520, 18, 3)};
    const skin::StitchBackgroundColor grey = skin::StitchBackgroundColor{40, 50, 60, 255};
    QList<QImage> sources = images;
    QList<QImage> aligned = alignStitchSources(sources, Direction::vertical);
    const StitchRendering first = renderStitchImage(sources, aligned, Direction::vertical, 6, 2, grey);
    // Both lists are changed in place; the untouched images list stays as the reference for the
    // comparisons below.
    adoptStitchItemViews(sources, aligned, first.itemViews);
    // The two 400-wide sources were kept as they are (the median width): both lists hold views
    // now. The 520-wide one was resampled: its copy is a view, its source stays.
    EXPECT_EQ(sources[0].cacheKey(), first.itemViews[0].cacheKey());
    EXPECT_EQ(aligned[1].cacheKey(), first.itemViews[1].cacheKey());
    EXPECT_EQ(aligned[2].cacheKey(), first.itemViews[2].cacheKey());
    EXPECT_EQ(sources[2].cacheKey(), images[2].cacheKey());

    // The resampled item comes first, so its frame and view move to a new place. Sources and
    // aligned images must be reordered together, since they are matched by index.
    const QList<int> order{2, 0, 1};
    QList<QImage> reordered;
    QList<QImage> reorderedAligned;
    QList<QImage> reorderedOriginals;
    const QList<QImage> originalAligned = alignStitchSources(images, Direction::vertical);
    QList<QImage> originalAlignedReordered;
    for (int i : order) {
        reordered.append(sources[i]);
        reorderedAligned.append(aligned[i]);
        reorderedOriginals.append(images[i]);
        originalAlignedReordered.append(originalAligned[i]);
    }
    const auto same = [](const StitchRendering& a, const StitchRendering& b) {
        return a.itemFrames == b.itemFrames && samePixels(a.image, b.image);
    };
    EXPECT_TRUE(same(renderStitchImage(reordered, reorderedAligned, Direction::vertical, 6, 2, grey),
                     renderStitchImage(reorderedOriginals, originalAlignedReordered, Direction::vertical, 6, 2, grey)));
    // Side by side the median height is 20, so the third source, 520x18, becomes 578 wide. Had its
    // 400x14 copy replaced it, the width would come out as 571 and the frames would differ.
    EXPECT_TRUE(same(renderStitchImage(sources, alignStitchSources(sources, Direction::horizontal),
                                       Direction::horizontal, 6, 2, grey),
                     renderStitchImage(images, alignStitchSources(images, Direction::horizontal), Direction::horizontal,
                                       6, 2, grey)));
}

TEST(StitchRendering, itemsNotCopiedOneToOneFromOpaquePixelsHaveNoView)
{
    const struct {
        const char* name;
        QList<QImage> images;
        bool passAligned;
        QList<bool> viewed;
    } cases[] = {
        {"alpha channel", {pattern(20, 10, 1), solid(20, 10, QColor(0, 0, 255, 128))}, true, {true, false}},
        {"scaled while drawn", {pattern(20, 10, 1), pattern(30, 10, 2)}, false, {false, false}},
    };
    for (const auto& c : cases) {
        const QList<QImage> aligned =
            c.passAligned ? alignStitchSources(c.images, Direction::vertical) : QList<QImage>();
        const StitchRendering out =
            renderStitchImage(c.images, aligned, Direction::vertical, 3, 0, skin::StitchBackgroundColor::white());
        ASSERT_EQ(out.itemViews.size(), c.viewed.size()) << c.name;
        for (qsizetype i = 0; i < c.viewed.size(); ++i) {
            EXPECT_EQ(!out.itemViews[i].isNull(), c.viewed[i]) << c.name << " item " << i;
        }
        QList<QImage> sources = c.images;
        QList<QImage> kept = aligned;
        // An item without a view comes as a null image, and the aligned list may be empty; in both
        // situations the source has to stay in place.
        adoptStitchItemViews(sources, kept, out.itemViews);
        for (qsizetype i = 0; i < sources.size(); ++i) {
            // A source should keep its key exactly when it had no view or no aligned list was
            // passed. In the alpha case item 0 changes and item 1 does not.
            EXPECT_EQ(sources[i].cacheKey() == c.images[i].cacheKey(), !c.viewed[i] || !c.passAligned)
                << c.name << " item " << i;
        }
    }
}

TEST(StitchRendering, tooLargeOutputIsRefusedWithItsMessage)
{
    // Equal widths are kept as they are: 40,001 is past the bitmap's side limit.
    const QList<QImage> images{solid(40'001, 1, Qt::red), solid(40'001, 1, Qt::red)};
    try {
        renderStitchImage(images, {}, Direction::vertical, 0, 0, skin::StitchBackgroundColor::white());
        // Reached just when the call returns normally, so a missing refusal is not mistaken for a
        // pass.
        ADD_FAILURE() << "no error";
    } catch (const foundation::PirkError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("图片过大或无法分配内存"));
    }
}

} // namespace
