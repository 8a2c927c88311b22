/*
 * Checks how pictures shrink to shelf thumbnails, first on images in memory, then in the decode
 * plan for poster files, then through a store. Ordinary pictures fit inside 512 x 512 without
 * being enlarged, while images much taller than wide are cut to a strip from their top. The plan
 * tests use only the recorded sizes and kinds, as the decode size must be settled before there are
 * pixels. The last test forges a PNG header to show that an oversized poster file is refused.
 */
#include "StoreFixture.h"

#include "foundation/Png.h"
#include "shelf/store/PosterFile.h"
#include "shelf/store/ShelfThumbnail.h"

#include <QFile>
#include <QPainter>

namespace vq::shelf {
namespace {

using test::filledImage;

// Red top strip (rows [0, redRows)), blue below: shows which part of an image a thumbnail keeps.
QImage twoBands(int width, int height, int redRows)
{
    QImage image = filledImage(width, height, Qt::blue);
    // The temporary painter is destroyed at the end of this statement, so nothing is still
    // painting on the image when it is returned.
    QPainter(&image).fillRect(0, 0, width, redRows, Qt::red);
    return image;
}

TEST(ShelfThumbnail, BoundsTheSizeAndKeepsTheTopOfTallImages)
{
    // At 100 wide, 190 rows stay whole but 191 are cut to 0.8 x 100 = 80. For 1000 x 3000 the
    // strip is 1000 x 800, scaled by 0.32 to 320 x 256. Strip heights round down but never reach
    // 0: 2 x 600 gives 1.6, so 1, and 1 x 100 gives 0.8, still 1.
    const std::pair<QSize, QSize> cases[] = {
        {{512, 512}, {512, 512}}, {{513, 10}, {512, 10}},  {{400, 300}, {400, 300}}, {{2048, 1536}, {512, 384}},
        {{100, 190}, {100, 190}}, {{100, 191}, {100, 80}}, {{1, 100}, {1, 1}},       {{1000, 3000}, {320, 256}},
        {{1, 1}, {1, 1}},         {{3000, 10}, {512, 2}},  {{2, 600}, {2, 1}},
    };
    for (const auto& [in, out] : cases) {
        const QImage thumbnail = makeShelfThumbnail(filledImage(in.width(), in.height()));
        EXPECT_EQ(thumbnail.size(), out) << in.width() << "x" << in.height();
        EXPECT_EQ(thumbnail.devicePixelRatio(), 1.0);
    }
    const QImage small = filledImage(400, 300);
    // Equal cache keys mean that both images share the same pixel data, so no copy or format
    // conversion took place.
    EXPECT_EQ(makeShelfThumbnail(small).cacheKey(), small.cacheKey()) << "small images are used as they are";
}

TEST(ShelfThumbnail, TallImagesShowTheirFirstRows)
{
    // 800 red rows are exactly the strip of a 1000-wide image: nothing blue may show.
    const QImage thumbnail = makeShelfThumbnail(twoBands(1000, 3000, 800));
    // Stops the test on a wrong size, because row 255 read below exists only if the thumbnail is
    // 256 high.
    ASSERT_EQ(thumbnail.size(), QSize(320, 256));
    EXPECT_EQ(thumbnail.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(thumbnail.pixelColor(160, 0), QColor(Qt::red));
    EXPECT_EQ(thumbnail.pixelColor(160, 255), QColor(Qt::red));
}

TEST(ShelfThumbnail, HandlesInputsOutsideTheBitmapBounds)
{
    // Scaling 50,000 x 1 to 512 wide leaves a height of about 0.01, which must still become one
    // row.
    QImage wide(50'000, 1, QImage::Format_Grayscale8);
    wide.fill(0);
    EXPECT_EQ(makeShelfThumbnail(wide).size(), QSize(512, 1));
    EXPECT_TRUE(makeShelfThumbnail(QImage()).isNull());
}

FilmRecord sized(qint64 width, qint64 height, std::optional<QString> kind = std::nullopt)
{
    FilmRecord record;
    record.width = width;
    record.height = height;
    record.mediaKind = std::move(kind);
    return record;
}

TEST(PosterThumbnailPlan, TallImagesDecodeNarrowAndCrop)
{
    // A tall image needs a long side that makes its width 320: 3000 x 320 / 1000 = 960, and 1901 x
    // 0.32 = 608.3 rounds up to 609. 100 x 5000 would need 16,000 and is capped at 8192. A width
    // of 0 counts as 1, so 10 rows give 3200. The video and folder rows are far taller than wide,
    // yet are not cropped.
    const std::pair<FilmRecord, PosterThumbnailPlan> cases[] = {
        {sized(1000, 3000), {960, true}},
        {sized(100, 5000), {8192, true}},
        {sized(1000, 1800), {512, false}},
        {sized(0, 10), {3200, true}},
        {sized(1000, 1901), {609, true}},
        {sized(1000, 1000), {512, false}},
        {sized(1000, 1100), {512, false}},
        {sized(100, 191), {612, true}},
        {sized(300, 600), {640, true}},
        {sized(10, 3000, "video"), {512, false}},
        {sized(10, 3000, "folder"), {512, false}},
    };
    for (const auto& [record, plan] : cases) {
        EXPECT_EQ(posterThumbnailPlan(record), plan) << record.width << "x" << record.height;
    }
}

using StoreThumbnails = test::StoreFixture;

TEST_F(StoreThumbnails, DecodeThePosterAtCardSize)
{
    FilmStore& store = openStore();
    const QUuid tall = store.appendImage(twoBands(1000, 3000, 800), false, std::nullopt, 1);
    const QUuid wide = store.appendImage(filledImage(2880, 1800), false, std::nullopt, 2);
    const QUuid small = store.appendImage(filledImage(30, 20), false, std::nullopt, 3);

    const QImage tallThumbnail = store.thumbnail(tall);
    EXPECT_EQ(tallThumbnail.size(), QSize(320, 256));
    // Row 250 lies near the bottom edge, so red here shows that the decoded poster was cropped to
    // its top rows, not squeezed whole into the card.
    EXPECT_EQ(tallThumbnail.pixelColor(100, 250), QColor(Qt::red));
    EXPECT_EQ(store.thumbnail(wide).size(), QSize(512, 320));
    EXPECT_EQ(store.thumbnail(small).size(), QSize(30, 20)) << "never enlarged";

    // The new picture has another shape and colour, so a thumbnail still made from the 30 x 20
    // original would fail both checks below.
    store.updateImage(small, filledImage(1024, 10, Qt::green), std::nullopt);
    const QImage pending = store.thumbnail(small);
    EXPECT_EQ(pending.size(), QSize(512, 5)) << "made from the pending edit";
    EXPECT_EQ(pending.pixelColor(0, 0), QColor(Qt::green));
}

// The CRC-32 that PNG chunks carry, computed bit by bit from the low end. A decoder may reject a
// header whose checksum does not match, so the forged one needs a correct value.
quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction yields all ones when the low bit is set and 0 otherwise, so the
            // polynomial is applied only for a set bit.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

TEST(PosterFile, RefusesImagesBeyondTheBitmapBoundsBeforeDecoding)
{
    vq::test::TempHome home;
    // A valid PNG header that claims 50,000 x 50,000 pixels (its pixel data would not even fit).
    QByteArray png = foundation::pngData(filledImage(1, 1));
    // 50,000 is 0xC350, written as four bytes with the highest first, as PNG stores its integers.
    const char huge[] = {0, 0, char(0xC3), 0x50};
    // The 8-byte signature, the chunk length and the chunk type put the width at byte 16 and the
    // height at byte 20.
    png.replace(16, 4, huge, 4);
    png.replace(20, 4, huge, 4);
    // The checksum covers the 4 type bytes and 13 data bytes from offset 12, so it is stored at 12
    // + 17 = 29. It must be computed after both sizes are replaced.
    const quint32 crc = crc32(QByteArrayView(png).sliced(12, 17)); // chunk type and IHDR data
    const char crcBytes[] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    png.replace(29, 4, crcBytes, 4);
    QFile file(home.file("huge.png"));
    file.open(QIODevice::WriteOnly);
    file.write(png);
    // Closing flushes the buffered bytes, so the readers below see the whole file.
    file.close();
    EXPECT_TRUE(readPosterImage(home.file("huge.png")).isNull());
    EXPECT_TRUE(readPosterThumbnail(home.file("huge.png"), {}).isNull());
    EXPECT_TRUE(readPosterImage(home.file("missing.png")).isNull());
}

} // namespace
} // namespace vq::shelf
