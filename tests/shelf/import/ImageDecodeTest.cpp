#include "foundation/PirkError.h"
#include "shelf/import/ImageDecode.h"
#include "shelf/import/LoadImage.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <libheif/heif.h>

namespace vq::shelf {
namespace {

const QString kUnreadable = QStringLiteral("无法读取这张图片，请复制图片本身；单张最多 32 MB、1 亿像素");
const QString kUndecodable = QStringLiteral("图片格式无法读取，请在网页右键复制图片后重试");

QByteArray encode(const QImage& image, const char* format, QImageIOHandler::Transformations turn = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(turn);
    writer.write(image);
    return bytes;
}

QImage monoImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    return image;
}

QString refusal(const QByteArray& bytes)
{
    try {
        decodeImageData(bytes);
    } catch (const foundation::PirkError& error) {
        return error.message();
    }
    return QStringLiteral("(decoded)");
}

TEST(DecodeImageData, BoundsAreCheckedFromTheHeader)
{
    // One-bit pictures keep these large sizes cheap to make; the decoder sees their full size.
    const QImage exact = decodeImageData(encode(monoImage(40'000, 2'500), "png"));
    EXPECT_EQ(exact.size(), QSize(40'000, 2'500));
    EXPECT_EQ(refusal(encode(monoImage(40'001, 1), "png")), kUnreadable);
    EXPECT_EQ(refusal(encode(monoImage(10'001, 10'000), "png")), kUnreadable);
    EXPECT_EQ(refusal(QByteArray()), kUnreadable);
    EXPECT_EQ(refusal(QByteArray(32'000'001, '\0')), kUnreadable);
    EXPECT_EQ(refusal("not an image at all"), kUnreadable);
    // A sound header whose pixels are cut off cannot be decoded.
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            noise.setPixel(x, y, qRgb((x * 37 + y * 91) % 256, (x * y) % 256, (x ^ y) * 4 % 256));
        }
    }
    QByteArray cut = encode(noise, "png");
    cut.truncate(cut.size() / 2);
    EXPECT_EQ(refusal(cut), kUndecodable);
}

// Half of a file written or handed over is no picture. Qt's JPEG and BMP readers report success
// for it, with the missing rows filled in; its PNG, WebP and TIFF readers fail on their own.
TEST(DecodeImageData, AnImageCutShortIsRefused)
{
    QImage noise(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            noise.setPixel(x, y, qRgb((x * 37 + y * 91) % 256, (x * y) % 256, (x ^ y) * 4 % 256));
        }
    }
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(noise));
    }
    struct Case {
        const char* what;
        QByteArray whole;
        bool lastBytesCount; // losing its last 3 bytes loses pixels (a PNG loses only its end chunk's check)
    };
    const Case cases[] = {
        {"jpeg", encode(noise, "jpeg"), true},  {"progressive jpeg", progressive, true},
        {"bmp", encode(noise, "bmp"), true},    {"png", encode(noise, "png"), false},
        {"webp", encode(noise, "webp"), false}, {"tiff", encode(noise, "tiff"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(decodeImageData(c.whole).size(), noise.size());
        QList<QByteArray> cuts = {c.whole.left(c.whole.size() / 2)};
        if (c.lastBytesCount) {
            cuts.append(c.whole.chopped(3));
        }
        for (const QByteArray& cut : cuts) {
            EXPECT_NE(refusal(cut), QStringLiteral("(decoded)")) << "cut to " << cut.size();
            if (c.lastBytesCount) {
                EXPECT_EQ(refusal(cut), kUndecodable);
                EXPECT_THROW(decodeImageDataWithCard(cut), foundation::PirkError);
                EXPECT_THROW(decodeImageCardFirst(cut), foundation::PirkError);
                EXPECT_THROW(decodeImageDataFitting(cut, 100), foundation::PirkError);
            }
        }
    }
    // Bytes some cameras append after the end marker leave the picture whole.
    EXPECT_EQ(decodeImageData(encode(noise, "jpeg") + QByteArray(100, '\x7f')).size(), noise.size());
}

TEST(DecodeImageData, OrientationIsAppliedAndPluginFormatsRead)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    const QImage turned = decodeImageData(encode(image, "jpeg", QImageIOHandler::TransformationRotate90));
    EXPECT_EQ(turned.size(), QSize(20, 40));
    for (const char* format : {"webp", "tiff", "bmp"}) { // Qt writes no GIF
        const QByteArray bytes = encode(image, format);
        ASSERT_FALSE(bytes.isEmpty()) << format << " has no writer";
        EXPECT_EQ(decodeImageData(bytes).size(), QSize(40, 20)) << format;
    }
}

// Only the formats taken from outside are decoded; Qt would otherwise hand the bytes to whatever
// plugin claims them: SVG reads further files and runs without bound, ICO's directory gives a
// size that is not the size of the picture inside it.
TEST(DecodeImageData, OnlyTheOutsideFormatsAreDecoded)
{
    // A minimal GIF (Qt writes none): one pixel.
    const QByteArray gif =
        QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    EXPECT_EQ(decodeImageData(gif).size(), QSize(1, 1));

    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        if (QByteArrayList{"png", "jpg", "jpeg", "gif", "bmp", "webp", "tif", "tiff", "heic", "heif"}.contains(
                format)) {
            continue;
        }
        const QByteArray bytes = encode(image, format.constData());
        if (!bytes.isEmpty()) {
            EXPECT_EQ(refusal(bytes), kUnreadable) << format.constData();
        }
    }

    vq::test::TempHome home;
    QFile secret(home.file("secret.png"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write(encode(image, "png"));
    secret.close();
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                           "width='64' height='64'><image xlink:href='"
        + home.file("secret.png").toUtf8() + "' width='64' height='64'/></svg>";
    EXPECT_EQ(refusal(svg), kUnreadable);
    EXPECT_EQ(refusal("<?xml version='1.0'?>\n" + svg), kUnreadable);
    EXPECT_THROW(decodeImageDataWithCard(svg), foundation::PirkError);
}

// An icon file whose directory says 256 x 256 while the PNG inside it is 14,000 x 14,000: the
// size that counts is that of the picture that would be decoded. Refused without decoding it.
TEST(DecodeImageData, AnIconCannotHideALargePicture)
{
    QImage huge(14'000, 14'000, QImage::Format_Mono); // a 1-bit picture keeps the fixture small
    huge.fill(0);
    const QByteArray png = encode(huge, "png");
    ASSERT_FALSE(png.isEmpty());
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(1); // an icon file of one picture
    out << quint8(0) << quint8(0) << quint8(0) << quint8(0); // 256 x 256, as the entry says
    out << quint16(1) << quint16(32) << quint32(png.size()) << quint32(22);
    ico.append(png);
    EXPECT_EQ(refusal(ico), kUnreadable);
    EXPECT_THROW(decodeImageDataWithCard(ico), foundation::PirkError);
    // The same picture handed over as the PNG it is fails the bounds from its own header.
    EXPECT_EQ(refusal(png), kUnreadable);
}

TEST(DecodeImageData, HeicThroughLibheif)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC) || !heif_have_decoder_for_format(heif_compression_HEVC)) {
        GTEST_SKIP() << "libheif has no HEVC encoder here to make a fixture";
    }
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_image* picture = nullptr;
    heif_image_create(64, 32, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture);
    heif_image_add_plane(picture, heif_channel_interleaved, 64, 32, 8);
    int stride = 0;
    uint8_t* pixels = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    std::fill(pixels, pixels + stride * 32, 200);
    heif_context_encode_image(context, picture, encoder, nullptr, nullptr);
    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context*, const void* data, size_t size, void* out) {
        static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    heif_context_write(context, &writer, &bytes);
    heif_image_release(picture);
    heif_encoder_release(encoder);
    heif_context_free(context);
    ASSERT_TRUE(looksLikeHeif(bytes));
    EXPECT_EQ(decodeImageData(bytes).size(), QSize(64, 32));
}

TEST(LoadImageFile, LimitsAndRefusals)
{
    vq::test::TempHome home;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(home.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return home.file(name);
    };
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray exact = encode(image, "png");
    exact.append(QByteArray(32'000'000 - exact.size(), '\0'));
    const QString exactPath = write("exact.png", exact);
    EXPECT_EQ(loader::loadImage(ShelfImageSource::fromFileURL(QUrl::fromLocalFile(exactPath))).size(), QSize(10, 10));
    exact.append('\0');
    const QString overPath = write("over.png", exact);
    const QString tooLarge = QStringLiteral("请选择 32 MB 以内的图片文件");
    for (const QString& path : {overPath, home.path()}) {
        try {
            loader::loadImage(ShelfImageSource::fromFileURL(QUrl::fromLocalFile(path)));
            ADD_FAILURE() << path.toStdString();
        } catch (const foundation::PirkError& error) {
            EXPECT_EQ(error.message(), tooLarge);
        }
    }
    try {
        loader::loadImage(ShelfImageSource::fromFileURL(QUrl::fromLocalFile(home.file("Photo.jpg.icloud"))));
        ADD_FAILURE();
    } catch (const foundation::PirkError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("该文件还在 iCloud 云端，已开始自动下载，稍后再拖入"));
    }
    CancelToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(loader::loadImage(ShelfImageSource::fromData(encode(image, "png")), 1, &cancelled), ImportCancelled);
}

} // namespace
} // namespace vq::shelf
