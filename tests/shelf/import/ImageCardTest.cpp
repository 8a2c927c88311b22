#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "shelf/import/ImageDecode.h"
#include "shelf/import/ImportResolution.h"
#include "shelf/store/ShelfThumbnail.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vq::shelf {
namespace {

// A gradient with a red block in the stored top-left corner, so a wrong cut, scale or turn shows.
QImage marked(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qRgb(0, x * 200 / width, 80 + y * 170 / height);
        }
    }
    const int block = std::min(width, height) / 6;
    for (int y = 0; y < block; ++y) {
        for (int x = 0; x < block; ++x) {
            image.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// Inserts an EXIF block with this orientation after the JPEG's start marker, and a thumbnail in
// its second directory when one is given (at the offset given, or right after the directory).
QByteArray withOrientation(QByteArray jpeg, char orientation, const QByteArray& thumbnail = {}, int offset = -1)
{
    const auto u32 = [](quint32 v) {
        return QByteArray(1, char(v >> 24)) + char(v >> 16 & 0xff) + char(v >> 8 & 0xff) + char(v & 0xff);
    };
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8); // big-endian header, first directory at 8
    tiff += QByteArray("\0\x01", 2); // one entry:
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, one value
    tiff += QByteArray("\0", 1) + orientation + QByteArray(2, '\0');
    if (thumbnail.isEmpty()) {
        tiff += QByteArray(4, '\0'); // no further directory
    } else {
        tiff += u32(26); // the thumbnail's directory, two entries: where it is and its length
        tiff += QByteArray("\0\x02", 2);
        tiff += QByteArray("\x02\x01\0\x04\0\0\0\x01", 8) + u32(offset < 0 ? 56 : quint32(offset));
        tiff += QByteArray("\x02\x02\0\x04\0\0\0\x01", 8) + u32(quint32(thumbnail.size()));
        tiff += QByteArray(4, '\0') + thumbnail;
    }
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(body.size()) + 2;
    jpeg.insert(2, QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + body);
    return jpeg;
}

double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

bool isRed(QColor color)
{
    return color.red() > 200 && color.green() < 60 && color.blue() < 60;
}

TEST(ImageCard, TheCardIsTheShelfThumbnailOfTheDecodedImage)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize image;
        QSize card;
        QSize thumbnail; // makeShelfThumbnail's of the decoded image
    };
    const Case cases[] = {
        {"wide JPEG", encoded(marked(2000, 1000), "JPEG"), {2000, 1000}, {512, 256}, {512, 256}},
        {"tall JPEG: the top strip", encoded(marked(400, 2000), "JPEG"), {400, 2000}, {320, 256}, {320, 256}},
        {"small JPEG: the image itself", encoded(marked(300, 200), "JPEG"), {300, 200}, {300, 200}, {300, 200}},
        {"PNG", foundation::pngData(marked(2000, 1000)), {2000, 1000}, {512, 256}, {512, 256}},
        {"JPEG turned by its orientation",
         withOrientation(encoded(marked(1200, 700), "JPEG"), 6),
         {700, 1200},
         {299, 512},
         {299, 512}},
        // An eighth of these still fills a card on a display of scale two: read at that size.
        {"large JPEG: an eighth", encoded(marked(3200, 2400), "JPEG"), {3200, 2400}, {400, 300}, {512, 384}},
        {"large JPEG, sides not in eighths", encoded(marked(3203, 2405), "JPEG"), {3203, 2405}, {400, 300}, {512, 384}},
        {"large turned JPEG: an eighth",
         withOrientation(encoded(marked(3200, 2400), "JPEG"), 6),
         {2400, 3200},
         {300, 400},
         {384, 512}},
    };
    for (const Case& c : cases) {
        const DecodedImage decoded = decodeImageDataWithCard(c.bytes);
        EXPECT_EQ(decoded.image.size(), c.image) << c.name;
        EXPECT_EQ(decoded.image, decodeImageData(c.bytes)) << c.name;
        const QImage thumbnail = makeShelfThumbnail(decoded.image);
        ASSERT_EQ(decoded.card.size(), c.card) << c.name;
        ASSERT_EQ(thumbnail.size(), c.thumbnail) << c.name;
        // A JPEG card comes from a reduced decode: the same picture, not the same pixels.
        const QImage expected = thumbnail.size() == c.card
            ? thumbnail
            : thumbnail.scaled(c.card, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(meanDifference(decoded.card, expected), 4.0) << c.name;
    }
    const DecodedImage png = decodeImageDataWithCard(foundation::pngData(marked(2000, 1000)));
    EXPECT_EQ(png.format, "png");
    EXPECT_TRUE(png.upright);
    // Stored 1200 x 700 with the mark top left; shown turned a quarter clockwise: top right.
    const DecodedImage turned = decodeImageDataWithCard(withOrientation(encoded(marked(1200, 700), "JPEG"), 6));
    EXPECT_FALSE(turned.upright);
    EXPECT_TRUE(isRed(turned.card.pixelColor(295, 5)));
    EXPECT_FALSE(isRed(turned.card.pixelColor(5, 5)));
}

// A camera's thumbnail in the photo's Exif block gives the card when it is as sharp as the
// photo's eighth and of the photo's shape, turned as the photo is; otherwise the photo is read.
TEST(ImageCard, ALargeEnoughExifThumbnailGivesTheCardTurnedAsThePhoto)
{
    const QByteArray photo = encoded(marked(3200, 2400), "JPEG");
    // The thumbnail's mark is green where the photo's is red: the card tells which was read.
    const auto thumbnailOf = [](int width, int height) {
        QImage image = marked(width, height);
        const int block = std::min(width, height) / 6;
        for (int y = 0; y < block; ++y) {
            for (int x = 0; x < block; ++x) {
                image.setPixel(x, y, qRgb(0, 255, 0));
            }
        }
        return encoded(image, "JPEG");
    };
    const auto markAt = [](const QImage& card, QPointF at) {
        const QColor c = card.pixelColor(std::min(card.width() - 1, int(at.x() * card.width())),
                                         std::min(card.height() - 1, int(at.y() * card.height())));
        return c.red() > 200 && c.green() < 60 ? 'r' : c.green() > 200 && c.red() < 60 ? 'g' : '-';
    };
    const QByteArray thumbnail = thumbnailOf(512, 384);
    for (char orientation = 1; orientation <= 8; ++orientation) {
        // Where the photo's own reduced read puts the mark: the thumbnail's must be there too.
        const QImage plain = decodeImageCardFirst(withOrientation(photo, orientation)).card;
        const bool turned = orientation >= 5;
        ASSERT_EQ(plain.size(), turned ? QSize(300, 400) : QSize(400, 300)) << int(orientation);
        QPointF mark;
        for (const QPointF corner :
             {QPointF(0.05, 0.05), QPointF(0.95, 0.05), QPointF(0.05, 0.95), QPointF(0.95, 0.95)}) {
            if (markAt(plain, corner) == 'r') {
                mark = corner;
            }
        }
        ASSERT_FALSE(mark.isNull()) << int(orientation);
        const QByteArray bytes = withOrientation(photo, orientation, thumbnail);
        const DecodedImage first = decodeImageCardFirst(bytes);
        EXPECT_TRUE(first.image.isNull());
        EXPECT_EQ(first.size, turned ? QSize(2400, 3200) : QSize(3200, 2400));
        ASSERT_EQ(first.card.size(), turned ? QSize(384, 512) : QSize(512, 384)) << int(orientation);
        EXPECT_EQ(markAt(first.card, mark), 'g') << int(orientation);
        EXPECT_EQ(decodeImageDataWithCard(bytes).image, decodeImageData(bytes)) << int(orientation);
    }
    struct Refused {
        const char* name;
        QByteArray bytes;
    };
    const Refused refused[] = {
        {"a thumbnail too small for a sharp card", withOrientation(photo, 1, thumbnailOf(160, 120))},
        {"a thumbnail of another shape (bars)", withOrientation(photo, 1, thumbnailOf(512, 288))},
        {"a thumbnail said to lie past its block", withOrientation(photo, 1, thumbnail, 1'000'000)},
        {"a thumbnail said to lie in the directory", withOrientation(photo, 1, thumbnail, 10)},
    };
    for (const Refused& r : refused) {
        const QImage card = decodeImageCardFirst(r.bytes).card;
        EXPECT_EQ(card.size(), QSize(400, 300)) << r.name;
        EXPECT_EQ(markAt(card, {0.05, 0.05}), 'r') << r.name;
    }
}

TEST(ImageCard, LimitsComeBeforeAnyDecode)
{
    const QString unreadable = QStringLiteral("无法读取这张图片，请复制图片本身；单张最多 32 MB、1 亿像素");
    QImage oneBit(10'001, 10'000, QImage::Format_Mono);
    oneBit.fill(0);
    for (const QByteArray& bytes : {encoded(oneBit, "PNG"), QByteArray("not an image"), QByteArray()}) {
        try {
            decodeImageDataWithCard(bytes);
            ADD_FAILURE() << "decoded " << bytes.size() << " bytes";
        } catch (const foundation::PirkError& error) {
            EXPECT_EQ(error.message(), unreadable);
        }
    }
}

TEST(ImageCard, ResolvedImageFilesCarryTheirCard)
{
    vq::test::TempHome home;
    const QByteArray png = foundation::pngData(marked(1600, 900));
    {
        QFile file(home.file("shot.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
    }
    const ShelfImageSource source = ShelfImageSource::fromFileURL(QUrl::fromLocalFile(home.file("shot.png")));
    const ResolvedShelfImport resolved = resolveImport(source, defaultImageLoader());
    EXPECT_EQ(resolved.thumbnail.size(), QSize(512, 288));
    EXPECT_EQ(resolved.uprightPng, png) << "the bytes that were decoded, kept for the poster";

    const ShelfImageLoaderFunction other = [](const ShelfImageSource&, const CancelToken*) {
        return marked(1000, 100);
    };
    const ResolvedShelfImport viaOther = resolveImport(source, other);
    EXPECT_EQ(viaOther.thumbnail.size(), QSize(512, 51)) << "another loader's image gets its card too";
    EXPECT_TRUE(viaOther.uprightPng.isEmpty());
}

} // namespace
} // namespace vq::shelf
