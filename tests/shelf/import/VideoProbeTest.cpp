#include "VideoFixture.h"
#include "foundation/PirkError.h"
#include "shelf/import/VideoProbe.h"
#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vq::shelf {
namespace {

// Frame i stores luma 20 i in video range (16 to 235): shown as (20 i - 16) * 255 / 219.
int shownGrey(int frame)
{
    return int((20 * frame - 16) * 255.0 / 219 + 0.5);
}

int greyAtCentre(const QImage& image)
{
    return qGray(image.pixel(image.width() / 2, image.height() * 3 / 4));
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

TEST(VideoProbe, PosterTime)
{
    const std::pair<double, double> cases[] = {
        {2.0, 0.1},
        {3.0, 0.15},
        {600.0, 0.15},
        {0.0, 0.0},
        {-1.0, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {std::numeric_limits<double>::infinity(), 0.15},
    };
    for (const auto& [duration, expected] : cases) {
        EXPECT_DOUBLE_EQ(videoPosterTime(duration), expected) << duration;
    }
}

TEST(VideoProbe, PosterFrameSizeDurationAndRotation)
{
    vq::test::TempHome home;
    // 25 frames a second, frame i at grey 20 i: 2 s puts the poster at 0.1 s (frame 3 at 0.12 s),
    // 3 s at 0.15 s (frame 4 at 0.16 s).
    const QString twoSeconds = home.file("two.mp4");
    const QString threeSeconds = home.file("three.mp4");
    ASSERT_TRUE(test::writeTestVideo(twoSeconds, 160, 96, 50, 25));
    ASSERT_TRUE(test::writeTestVideo(threeSeconds, 160, 96, 75, 25));

    const RecordingShelfMedia two = probeShelfVideo(twoSeconds);
    EXPECT_EQ(two.width, 160);
    EXPECT_EQ(two.height, 96);
    EXPECT_NEAR(two.duration, 2.0, 0.05);
    EXPECT_NEAR(greyAtCentre(two.poster), shownGrey(3), 6);
    EXPECT_TRUE(two.creationDate.isValid());
    EXPECT_NEAR(greyAtCentre(probeShelfVideo(threeSeconds).poster), shownGrey(4), 6);

    // Stored landscape with a quarter turn: shown portrait, the poster upright.
    const QString portrait = home.file("portrait.mp4");
    ASSERT_TRUE(test::writeTestVideo(portrait, 192, 108, 10, 25, 90));
    const RecordingShelfMedia turned = probeShelfVideo(portrait);
    EXPECT_EQ(turned.width, 108);
    EXPECT_EQ(turned.height, 192);
    EXPECT_EQ(turned.poster.size(), QSize(108, 192));
    EXPECT_TRUE(isRed(turned.poster.pixel(turned.poster.width() - 3, 2))) << "the stored top-left is shown top-right";
    EXPECT_FALSE(isRed(turned.poster.pixel(2, 2)));

    // Large videos get a poster of at most 512 pixels.
    const QString wide = home.file("wide.mp4");
    ASSERT_TRUE(test::writeTestVideo(wide, 1280, 720, 3, 25));
    const RecordingShelfMedia big = probeShelfVideo(wide);
    EXPECT_EQ(big.poster.size(), QSize(512, 288));
    EXPECT_EQ(big.width, 1280);
}

// libswscale writes rows in whole vectors; widths that are no multiple of 16 once overran the
// poster's last row (caught by the sanitizer build, and by "free(): invalid next size" without it).
TEST(VideoProbe, PostersOfWidthsOffTheVectorSize)
{
    vq::test::TempHome home;
    for (const QSize size : {QSize(360, 240), QSize(200, 200), QSize(500, 300), QSize(34, 18)}) {
        const QString path = home.file(QStringLiteral("odd-%1x%2.mp4").arg(size.width()).arg(size.height()));
        ASSERT_TRUE(test::writeTestVideo(path, size.width(), size.height(), 50, 25)) << size.width();
        const RecordingShelfMedia media = probeShelfVideo(path);
        EXPECT_EQ(media.poster.size(), size);
        // The last pixel of the last row is the grey frame, the first the red square.
        EXPECT_TRUE(isRed(media.poster.pixel(1, 1))) << size.width();
        EXPECT_NEAR(qGray(media.poster.pixel(size.width() - 1, size.height() - 1)), shownGrey(3), 8) << size.width();
    }
}

TEST(VideoProbe, RefusesFilesWithoutPictures)
{
    vq::test::TempHome home;
    const QString audio = home.file("voice.mov");
    ASSERT_TRUE(test::writeAudioOnlyMovie(audio));
    try {
        probeShelfVideo(audio);
        FAIL() << "an audio-only file was accepted";
    } catch (const foundation::PirkError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("视频没有可读取的画面轨道"));
    }
    QFile text(home.file("notes.ts"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain words, not a transport stream\n");
    text.close();
    EXPECT_THROW(probeShelfVideo(home.file("notes.ts")), foundation::PirkError);
    EXPECT_THROW(probeShelfVideo(home.file("missing.mp4")), foundation::PirkError);
}

// A playlist may name other files or addresses; the probe opens only the file it was given.
TEST(VideoProbe, PlaylistsCannotReachFurther)
{
    vq::test::TempHome home;
    ASSERT_TRUE(test::writeTestVideo(home.file("inner.mp4"), 64, 48, 5, 25));
    QFile list(home.file("list.mp4"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:9/"
               "x.ts\n#EXTINF:1,\ninner.mp4\n#EXT-X-ENDLIST\n");
    list.close();
    QFile concat(home.file("concat.mov"));
    ASSERT_TRUE(concat.open(QIODevice::WriteOnly));
    concat.write("ffconcat version 1.0\nfile inner.mp4\n");
    concat.close();
    EXPECT_THROW(probeShelfVideo(home.file("list.mp4")), foundation::PirkError);
    EXPECT_THROW(probeShelfVideo(home.file("concat.mov")), foundation::PirkError);
}

} // namespace
} // namespace vq::shelf
