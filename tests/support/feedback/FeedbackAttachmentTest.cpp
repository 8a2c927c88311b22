// Attached screenshots: what is taken, how it is re-encoded, and what is refused.
#include "foundation/Localized.h"
#include "shelf/import/ImageDecode.h"
#include "support/feedback/FeedbackAttachments.h"
#include "support/feedback/FeedbackReport.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::shelf;
using namespace vq::support;

namespace {

// Two functions handed to the attachment code: one reads a picture's size, the other decodes it to
// fit a limit. Keeping them apart lets a picture be refused by its size before its pixels are
// decoded.
const FeedbackImageDecoder kDecoder{decodedImageSize, decodeImageDataFitting};

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The seed shifts the red channel, so different seeds below 256 give pictures with different
// bytes, which the duplicate check then treats as distinct. The smooth content compresses well.
QImage gradient(int w, int h, int seed = 0)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y, qRgb((x + seed) % 256, (y * 2) % 256, 120));
        }
    }
    return image;
}

// Random pixels barely compress, which forces the encoder to work down towards its budget. The
// generator's fixed seed gives the same picture on each run.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The top byte is set to 0xFF and the random bits fill the three colour bytes.
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
        }
    }
    return image;
}

// A PNG whose header states width x height over the pixels of a 1 x 1 picture: only a reader
// that trusts the header before decoding sees its size.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray png = encoded(QImage(1, 1, QImage::Format_RGB32), "png");
    // Writes the highest byte first by shifting 24, 16, 8 and 0 bits: 8001 is 0x1F41 and becomes
    // 00 00 1F 41.
    auto putBigEndian = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            png[at + i] = char(value >> (24 - 8 * i));
        }
    };
    putBigEndian(16, width); // IHDR's data follows the signature (8), length (4) and type (4)
    putBigEndian(20, height);
    quint32 crc = 0xFFFFFFFFu; // over the chunk's type and data, as the reader checks it
    // Covers 17 bytes, 12 to 28: the four of the type and the thirteen of the data. The checksum
    // itself follows at 29.
    for (int i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= quint8(png[i]);
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction yields a mask of all ones when the low bit is set and zero
            // otherwise, so the polynomial is applied only for a set bit.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    // PNG stores the complement of the running value. With a stale checksum the reader could
    // reject the header as corrupt, and the size rules would not be what refuses the file.
    putBigEndian(12 + 4 + 13, ~crc);
    return png;
}

// A JPEG of a width x height picture, red on the left half and blue on the right, stored turned:
// its EXIF block asks for a quarter turn clockwise and names a camera and a position.
QByteArray turnedJpegWithMetadata(int width = 40, int height = 20)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary painter is destroyed at the end of this statement, so its drawing is finished
    // before the image is encoded.
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    QByteArray jpeg = encoded(image, "jpeg");
    // Little-endian TIFF with three entries: Make, Orientation = 6, GPSInfo pointer (fake).
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    // Copies the value in the host's byte order, which agrees with the little-endian mark in the
    // TIFF header on a little-endian machine.
    auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // The length is given because the terminating zero belongs to the value; without it the array
    // would stop before that byte.
    const QByteArray make("SecretCam\0", 10);
    // Counted from the start of the TIFF block: 8 for its header, 2 for the entry count, 36 for
    // three entries and 4 for the next-directory offset, 50 in all. The ten-byte name does not fit
    // an entry's four-byte value field, so it is stored there.
    const quint32 makeOffset = 8 + 2 + 3 * 12 + 4;
    tiff += u16(3);
    tiff += u16(0x010F) + u16(2) + u32(make.size()) + u32(makeOffset);
    // A 16-bit value sits in the first half of the four-byte field; the second u16 fills the rest
    // and keeps the entry at 12 bytes.
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(6) + u16(0);
    tiff += u16(0x8825) + u16(4) + u32(1) + u32(0);
    // A zero offset says that no further directory follows.
    tiff += u32(0);
    tiff += make;
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the marker. Here that is 6 + 60 + 2 =
    // 68, written high byte first as JPEG requires, unlike the TIFF data inside.
    const quint16 length = quint16(payload.size() + 2);
    QByteArray app1("\xFF\xE1", 2);
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    app1 += payload;
    // The segment goes right after the two-byte start marker, ahead of what the encoder wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Reports an unexpected refusal as a test failure and returns an empty attachment, so std::get
// does not throw and the remaining checks still run.
BugFeedbackAttachment attached(const BugFeedbackAttachment::Result& result)
{
    EXPECT_TRUE(std::holds_alternative<BugFeedbackAttachment>(result));
    return std::holds_alternative<BugFeedbackAttachment>(result) ? std::get<BugFeedbackAttachment>(result)
                                                                 : BugFeedbackAttachment{};
}

// Gives nothing for an accepted picture, so comparing the result with an expected error fails when
// the picture was taken.
std::optional<BugFeedbackAttachmentError> refusal(const BugFeedbackAttachment::Result& result)
{
    if (const auto* error = std::get_if<BugFeedbackAttachmentError>(&result)) {
        return *error;
    }
    return std::nullopt;
}

// Stands for an attachment of an exact size, to test the list's totals without encoding a picture.
// Its bytes are one repeated letter chosen by the tag, not an image.
BugFeedbackAttachment filler(qint64 bytes, int tag)
{
    BugFeedbackAttachment a;
    a.id = QUuid::createUuid();
    a.data = QByteArray(bytes, char('a' + tag));
    a.digest = hexDigest(a.data);
    return a;
}

} // namespace

TEST(FeedbackAttachment, SourcesAreRefusedForWhatTheyAre)
{
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its bytes are on disk before the path is
    // used.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QFile big(dir.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte past the limit, with no picture inside. The expected answer is still imageTooLarge
    // and not unreadable, so the file's size has to be judged before its content.
    ASSERT_TRUE(big.resize(kFeedbackLargestSource + 1));
    big.close();
    const QString svg =
        write(QStringLiteral("shape.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>)");

    struct Case {
        const char* name;
        QString path;
        BugFeedbackAttachmentError error;
    };
    // The two size rules are tested apart. A picture of 16,385 x 4 has few pixels but too long a
    // side, while 8,001 x 8,000 keeps both sides below that and fails on its 64,008,000 pixels.
    const Case cases[] = {
        {"text named .png", write(QStringLiteral("notes.png"), "just some words, no picture"),
         BugFeedbackAttachmentError::unreadable},
        {"empty file", write(QStringLiteral("empty.jpg"), {}), BugFeedbackAttachmentError::unreadable},
        {"SVG", svg, BugFeedbackAttachmentError::unreadable},
        {"a folder", dir.path() + QStringLiteral("/"), BugFeedbackAttachmentError::unreadable},
        {"over 20 MiB", big.fileName(), BugFeedbackAttachmentError::imageTooLarge},
        {"16,385 pixels wide", write(QStringLiteral("wide.png"), encoded(gradient(16385, 4), "png")),
         BugFeedbackAttachmentError::imageTooLarge},
        // Told by the header, before any pixel is decoded: the pixels behind it are a single one.
        {"a header of 8,001 x 8,000", write(QStringLiteral("vast.png"), pngClaiming(8001, 8000)),
         BugFeedbackAttachmentError::imageTooLarge},
        {"a header of 16,385 x 1", write(QStringLiteral("long.png"), pngClaiming(16385, 1)),
         BugFeedbackAttachmentError::imageTooLarge},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(BugFeedbackAttachment::fromFile(c.path, kFeedbackImageBudget, kDecoder)), c.error) << c.name;
    }
    EXPECT_FALSE(isFeedbackImageFile(svg));
    // The path alone decides here, and the upper-case ending is accepted.
    EXPECT_TRUE(isFeedbackImageFile(QStringLiteral("/x/Shot.HEIC")));

    // 8,001 x 8,000 is past the pixel count; a one-bit picture keeps the fixture small.
    EXPECT_EQ(refusal(BugFeedbackAttachment::encode(QImage(8001, 8000, QImage::Format_Mono), kFeedbackImageBudget)),
              BugFeedbackAttachmentError::imageTooLarge);
    EXPECT_EQ(refusal(BugFeedbackAttachment::fromData({}, kFeedbackImageBudget, kDecoder)),
              BugFeedbackAttachmentError::unreadable);
}

TEST(FeedbackAttachment, ALargePictureShrinksIntoItsBudgetAsAPlainJpeg)
{
    const auto a = attached(BugFeedbackAttachment::encode(noise(3000, 1500), kFeedbackImageBudget));
    EXPECT_LE(a.data.size(), kFeedbackImageBudget);
    EXPECT_TRUE(a.data.startsWith("\xFF\xD8\xFF"));
    EXPECT_LE(std::max(a.width, a.height), 1440);
    // The 2:1 shape of the 3000 x 1500 source must survive the scaling exactly.
    EXPECT_EQ(a.width, 2 * a.height);
    EXPECT_EQ(a.digest, hexDigest(a.data));
    EXPECT_EQ(a.digest.size(), 64);
    EXPECT_EQ(a.thumbnail.size(), QSize(216, 112));
    const QImage back = QImage::fromData(a.data, "jpeg");
    // The recorded size must be that of the encoded JPEG, not of the source picture.
    EXPECT_EQ(back.size(), QSize(a.width, a.height));

    // Noise that no step of the ladder squeezes under the smallest budget.
    EXPECT_EQ(refusal(BugFeedbackAttachment::encode(noise(1200, 900), 1000)),
              BugFeedbackAttachmentError::cannotCompress);
}

TEST(FeedbackAttachment, TransparencyLandsOnWhite)
{
    QImage clear(64, 64, QImage::Format_ARGB32);
    // Qt's transparent colour is black with zero alpha, so merely dropping the alpha channel for
    // JPEG would give a black picture.
    clear.fill(Qt::transparent);
    const auto a = attached(BugFeedbackAttachment::fromData(encoded(clear, "png"), kFeedbackImageBudget, kDecoder));
    const QColor corner = QImage::fromData(a.data, "jpeg").pixelColor(3, 3);
    EXPECT_GT(corner.lightness(), 245);
}

TEST(FeedbackAttachment, ATurnedPhotoArrivesUprightWithoutItsMetadata)
{
    const QByteArray source = turnedJpegWithMetadata();
    // Shows that the name is in the source, so that its absence from the result means it was
    // removed.
    ASSERT_TRUE(source.contains("SecretCam"));
    const auto a = attached(BugFeedbackAttachment::fromData(source, kFeedbackImageBudget, kDecoder));
    EXPECT_EQ(QSize(a.width, a.height), QSize(20, 40));
    EXPECT_FALSE(a.data.contains("Exif"));
    EXPECT_FALSE(a.data.contains("SecretCam"));
    QImageReader reader;
    // QBuffer takes a pointer to a modifiable array, and the attachment is const.
    QByteArray copy = a.data;
    QBuffer buffer(&copy);
    reader.setDevice(&buffer);
    reader.setAutoTransform(false); // what a viewer that ignores orientation shows
    const QImage shown = reader.read();
    ASSERT_EQ(shown.size(), QSize(20, 40));
    EXPECT_GT(shown.pixelColor(10, 5).red(), 200) << "the left of the stored picture turns to the top";
    EXPECT_GT(shown.pixelColor(10, 35).blue(), 200);

    // A large turned photo is decoded no larger than 1440 on its longer side, scaled before the
    // turn and still upright.
    const auto big =
        attached(BugFeedbackAttachment::fromData(turnedJpegWithMetadata(3000, 1500), kFeedbackImageBudget, kDecoder));
    // The stored 3000 x 1500 picture fits the limit as 1440 x 720 and becomes 720 x 1440 after the
    // quarter turn. The samples below lie in its upper half, red, and its lower half, blue.
    EXPECT_EQ(QSize(big.width, big.height), QSize(720, 1440));
    const QImage bigShown = QImage::fromData(big.data, "jpeg");
    EXPECT_GT(bigShown.pixelColor(360, 200).red(), 200);
    EXPECT_GT(bigShown.pixelColor(360, 1240).blue(), 200);
}

TEST(FeedbackAttachments, CountBudgetAndDuplicatesAreTheListsRules)
{
    FeedbackAttachments list;
    // Needed for encoded data and files. The lists further down receive a QImage or a ready record
    // and do without it.
    list.decoder = kDecoder;
    const QByteArray one = encoded(gradient(300, 200, 1), "png");
    EXPECT_TRUE(list.addData(one));
    EXPECT_EQ(list.statusText(),
              foundation::localized("{0}/{1} · 共 {2} KB", {1, 3, feedbackKilobytes(list.totalBytes())}));
    // The same bytes again leave the list as it is. The notice is a plain remark, not an error,
    // unlike the one for an exhausted budget.
    EXPECT_FALSE(list.addData(one));
    ASSERT_TRUE(list.notice());
    EXPECT_EQ(list.notice()->text, QStringLiteral("该截图已添加"));
    EXPECT_FALSE(list.notice()->error);
    EXPECT_EQ(list.items().size(), 1);

    // Room: 641,000 bytes attached leaves 24,600, enough to try; 641,100 leaves too little.
    FeedbackAttachments full;
    // The budget is 650 x 1024 = 665,600 bytes. After 641,000 there are 24,600 left; after 641,100
    // there are 24,500, and the picture is refused.
    full.insert(filler(641000, 0));
    EXPECT_TRUE(full.addImage(gradient(200, 100)));
    EXPECT_LE(full.totalBytes(), kFeedbackAttachmentBudget);
    FeedbackAttachments fuller;
    fuller.insert(filler(641100, 0));
    EXPECT_FALSE(fuller.addImage(gradient(200, 100)));
    EXPECT_EQ(fuller.notice()->text, QStringLiteral("图片总大小不能超过 650 KB"));
    EXPECT_TRUE(fuller.notice()->error);
    // 641,100 + 24,601 = 665,701, which is 101 bytes over.
    EXPECT_FALSE(fuller.insert(filler(24601, 1))); // a record past the total is refused too

    // Removing clears the notice and brings back the hint.
    fuller.remove(fuller.items().first().id);
    EXPECT_FALSE(fuller.notice());
    EXPECT_EQ(fuller.statusText(), QStringLiteral("最多 3 张 · 自动压缩并清除位置信息"));

    // Kilobytes of 1024 bytes are rounded up, with 1 as the least: 1500 / 1024 is about 1.46 and
    // gives 2, 180000 / 1024 about 175.8 and gives 176.
    EXPECT_EQ(feedbackKilobytes(1500), 2);
    EXPECT_EQ(feedbackKilobytes(180000), 176);
    EXPECT_EQ(feedbackKilobytes(0), 1);
}

TEST(FeedbackAttachments, FilesAreTakenInOrderUntilTheCountRunsOut)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        files << dir.filePath(QStringLiteral("shot%1.png").arg(i));
        // The seeds 0, 40, 80 and 120 keep the four pictures distinct; equal ones would be turned
        // away as duplicates before the count is reached.
        gradient(120, 80, i * 40).save(files.last(), "png");
    }
    QFile broken(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();

    FeedbackAttachments list;
    list.decoder = kDecoder;
    // Returns how many files were taken. The broken one in the middle is skipped and does not stop
    // the one after it.
    EXPECT_EQ(list.addFiles({files[0], broken.fileName(), files[1]}), 2);
    EXPECT_FALSE(list.notice()) << "the third file's addition cleared the second's refusal";

    FeedbackAttachments four;
    four.decoder = kDecoder;
    // Three are taken and the fourth meets the limit; its refusal comes last, so its notice
    // remains.
    EXPECT_EQ(four.addFiles(files), 3);
    EXPECT_EQ(four.notice()->text, QStringLiteral("最多只能附带 3 张截图"));
}

TEST(FeedbackAttachments, APasteTakesImageFilesThenImageDataAndLeavesTextAlone)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("a.png"));
    gradient(50, 50).save(png, "png");
    const QByteArray data = encoded(gradient(60, 40, 9), "png");

    struct Case {
        const char* name;
        FeedbackPasteboard board;
        bool quiet;
        bool taken;
        int attached;
        QString notice;
    };
    // A quiet paste gives way to text: image data beside text is left alone, and false tells the
    // caller that nothing was taken. The button takes the image despite the text and posts a
    // notice when there is none. An image file wins over text even quietly.
    const Case cases[] = {
        {"a file with text", {{png}, {}, {}, QStringLiteral("a.png")}, true, true, 1, {}},
        {"data with text, quietly", {{}, data, {}, QStringLiteral("hello")}, true, false, 0, {}},
        {"data with text, by the button", {{}, data, {}, QStringLiteral("hello")}, false, true, 1, {}},
        {"data alone, quietly", {{}, data, {}, {}}, true, true, 1, {}},
        {"text only, quietly", {{}, {}, {}, QStringLiteral("hello")}, true, false, 0, {}},
        {"text only, by the button",
         {{}, {}, {}, QStringLiteral("hello")},
         false,
         false,
         0,
         QStringLiteral("剪贴板中没有图片")},
        {"an SVG file", {{dir.filePath(QStringLiteral("x.svg"))}, {}, {}, {}}, true, false, 0, {}},
    };
    for (const Case& c : cases) {
        FeedbackAttachments list;
        list.decoder = kDecoder;
        EXPECT_EQ(list.attachFrom(c.board, c.quiet), c.taken) << c.name;
        EXPECT_EQ(list.items().size(), c.attached) << c.name;
        // A missing notice compares as an empty string, so rows with an empty last field expect
        // none.
        EXPECT_EQ(list.notice() ? list.notice()->text : QString(), c.notice) << c.name;
    }

    QMimeData mime;
    // The web address names a .png too, but only the local file may end up among the files.
    mime.setUrls({QUrl::fromLocalFile(png), QUrl(QStringLiteral("https://example.org/a.png"))});
    const FeedbackPasteboard dropped = FeedbackPasteboard::fromMimeData(mime);
    EXPECT_EQ(dropped.files, QStringList{png});
    EXPECT_TRUE(dropped.hasFeedbackImage());
}
