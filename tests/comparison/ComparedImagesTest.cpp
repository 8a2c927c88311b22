// The compared images read for a window: their reduced copies are made on the pool beside the
// decode and all four stay cached, so putting them in place costs the main thread no scaling.
#include "comparison/ComparedImages.h"
#include "editor/window/MotionImageCache.h"
#include "foundation/StandInImage.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QThreadPool>

using namespace vq;
using editor::MotionImageCache;

namespace {

TEST(ComparedImages, FourScreenshotsReadTogetherAllKeepTheirReducedCopies)
{
    MotionImageCache& cache = MotionImageCache::shared();
    cache.purge();
    QList<QImage> screenshots;
    for (int i = 0; i < 4; ++i) {
        QImage image(2880, 1800, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(40 * i, 80, 120));
        screenshots.append(image);
    }
    const QList<QImage> read = comparison::readComparedImages(
        4, [&screenshots](int i) { return comparison::withReducedCopy(screenshots[i]); });
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(read[i].cacheKey(), screenshots[i].cacheKey()) << "the decoded image itself is handed on";
        ASSERT_TRUE(cache.contains(read[i])) << "pane " << i << " lost its reduced copy";
        EXPECT_EQ(cache.lookup(read[i]).size(), QSize(1600, 1000));
    }
    EXPECT_LE(cache.cost(), MotionImageCache::kCostLimit);
    // Asked again (the viewport's own prewarm), nothing is reduced twice.
    const int reductions = cache.reductions();
    cache.prepare(read[0]);
    cache.prewarm(read[1]);
    EXPECT_EQ(cache.reductions(), reductions);
    cache.purge();
}

TEST(ComparedImages, StandInsOfPanesStillDecodingAreNeverReducedNorCached)
{
    MotionImageCache& cache = MotionImageCache::shared();
    cache.purge();
    QImage decoded(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    decoded.fill(Qt::gray);
    cache.prepare(decoded);
    const int reductions = cache.reductions();
    QList<QImage> standIns;
    for (int i = 0; i < 4; ++i) {
        standIns.append(foundation::standInImage(QSize(2880, 1800)));
        ASSERT_TRUE(foundation::isStandInImage(standIns.last()));
        cache.prewarm(standIns.last());
        cache.prepare(standIns.last());
    }
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(cache.reductions(), reductions);
    EXPECT_FALSE(cache.contains(standIns[0]));
    EXPECT_TRUE(cache.contains(decoded)) << "a stand-in pushed a decoded image's copy out";

    // Written to, a stand-in is an image like any other.
    QImage written = standIns[0];
    written.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_FALSE(foundation::isStandInImage(written));
    EXPECT_TRUE(foundation::isStandInImage(standIns[0]));
    EXPECT_FALSE(foundation::isStandInImage(decoded));
    cache.prepare(written);
    EXPECT_TRUE(cache.contains(written));
    cache.purge();
}

} // namespace
