/*
 * Checks the poster drawn for a file or folder and the texts that go with it. The text tests call
 * the subtitle, name and truncation functions directly, while the poster tests write real files
 * into a temporary home and compare the size, fields and single pixels of the result. The last
 * test also builds a desktop thumbnail by hand, with the address and time of its source inside,
 * and puts it where the cache lookup expects it. The source file has to be written first, because
 * its modification time goes into the thumbnail.
 */
#include "PdfFixture.h"
#include "shelf/import/FilePoster.h"
#include "skin/Fonts.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QUrl>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

using namespace poster;

// Replaces what the file held, and the closing at the end of the scope flushes it, so the bytes
// can be read as soon as this returns.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void touch(const QString& path, const QByteArray& bytes = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(FilePoster, SubtitlesAndNames)
{
    EXPECT_EQ(subtitle("/d/folder", true, 0, 3), QStringLiteral("文件夹 · 3 项"));
    EXPECT_EQ(subtitle("/d/folder", true, 0, std::nullopt), QStringLiteral("文件夹"));
    EXPECT_EQ(subtitle("/d/README", false, 0, std::nullopt), QStringLiteral("文件"));
    EXPECT_EQ(subtitle("/d/notes.txt", false, 0, std::nullopt), QStringLiteral("TXT"));
    // A size of zero is left out of the subtitle, as above; with 1234 bytes it follows the type.
    // The digit check leaves the unit and number format open.
    const QString sized = subtitle("/d/notes.txt", false, 1234, std::nullopt);
    EXPECT_TRUE(sized.startsWith(QStringLiteral("TXT · "))) << sized.toStdString();
    EXPECT_TRUE(sized.contains(u'1')) << sized.toStdString();

    // A blank name, the root and a parent reference leave nothing to show and take the fallback; a
    // colon becomes a hyphen.
    const std::pair<const char*, const char*> names[] = {
        {"/d/report.pdf", "report.pdf"}, {"/d/   ", "文件"}, {"/d/a:b", "a-b"}, {"/", "文件"}, {"/d/..", "文件"},
    };
    for (const auto& [path, name] : names) {
        EXPECT_EQ(displayName(QString::fromUtf8(path), QStringLiteral("文件")), QString::fromUtf8(name)) << path;
    }
}

TEST(FilePoster, MiddleTruncation)
{
    const QFont font = skin::interfaceFont(12);
    const QString forty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCD");
    const QFontMetricsF metrics(font);
    // Half the full width, so the text cannot fit and has to be cut.
    const double room = metrics.horizontalAdvance(forty) / 2;
    const QString cut = middleTruncated(forty, font, room);
    ASSERT_TRUE(cut.contains(QStringLiteral("…")));
    EXPECT_LE(metrics.horizontalAdvance(cut), room);
    const QStringList parts = cut.split(QStringLiteral("…"));
    EXPECT_TRUE(forty.startsWith(parts[0]));
    EXPECT_TRUE(forty.endsWith(parts[1]));
    EXPECT_GE(parts[0].size() - parts[1].size(), 0);
    EXPECT_LE(parts[0].size() - parts[1].size(), 1) << "the head is at most one longer";
    // Not even one letter fits into a width of 1, yet a text this short comes back whole.
    EXPECT_EQ(middleTruncated("abcdef", font, 1), "abcdef") << "six characters are left to tail truncation";
    EXPECT_EQ(middleTruncated(forty, font, 10'000), forty);
}

TEST(FilePoster, FoldersFilesAndPDFs)
{
    vq::test::TempHome home;
    const QString folder = home.file("stuff.pdf"); // a folder whose name ends in .pdf
    QDir().mkpath(folder);
    for (const char* name : {"a", "b", "c", ".hidden1", ".hidden2"}) {
        touch(folder + "/" + name);
    }
    const Output folderPoster = makePoster(folder, true);
    EXPECT_TRUE(folderPoster.isFolder);
    EXPECT_EQ(folderPoster.width, 240);
    EXPECT_EQ(folderPoster.height, 168);
    // Two pixels to each unit of the poster: 240 x 168 becomes 480 x 336.
    EXPECT_EQ(folderPoster.poster.size(), QSize(480, 336));
    EXPECT_EQ(folderPoster.size, 0);
    EXPECT_EQ(subtitle(folder, true, 0, 3), QStringLiteral("文件夹 · 3 项"));

    touch(home.file("notes.txt"), QByteArray(1234, 'x'));
    const Output file = makePoster(home.file("notes.txt"), false);
    EXPECT_FALSE(file.isFolder);
    EXPECT_EQ(file.size, 1234);
    EXPECT_TRUE(file.creationDate.isValid());
    // The icon layout draws the pill below the title; the band of the thumbnail layout is absent.
    EXPECT_NE(file.poster.pixelColor(240, 261), file.poster.pixelColor(20, 261));

    test::writeBytes(home.file("doc.pdf"), test::minimalPdf({{300, 200, 0}}));
    const Output pdf = makePoster(home.file("doc.pdf"), false);
    // The page is 300 x 200, and twice that is 600 x 400, which stays under the width limit.
    EXPECT_EQ(pdf.poster.size(), QSize(600, 400)) << "640 wide at most, and at most twice the page";
    EXPECT_EQ(pdf.width, 600);
    EXPECT_FALSE(pdf.isFolder);

    test::writeBytes(home.file("locked.pdf"), test::lockedPdf());
    EXPECT_EQ(makePoster(home.file("locked.pdf"), false).width, 240) << "a locked PDF gets a card";
}

// The CRC-32 that PNG chunks carry, bit by bit. The subtraction gives all ones when the lowest bit
// is set and zero otherwise, so the polynomial is applied without a branch.
quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// A PNG as thumbnailers write it: tEXt chunks "Thumb::URI" and "Thumb::MTime" after IHDR.
QByteArray thumbnailPng(const QImage& image, const QByteArray& uri, qint64 mtime)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray chunks;
    for (const auto& [key, value] :
         {std::pair<QByteArray, QByteArray>{"Thumb::URI", uri}, {"Thumb::MTime", QByteArray::number(mtime)}}) {
        const QByteArray body = "tEXt" + key + '\0' + value;
        // A chunk's length counts its data without the four type letters, while the checksum
        // covers both. A ten-digit time gives 12 + 1 + 10 = 23.
        const quint32 length = quint32(body.size() - 4);
        const quint32 crc = crc32Of(body);
        for (int shift : {24, 16, 8, 0})
            chunks += char(length >> shift);
        chunks += body;
        for (int shift : {24, 16, 8, 0})
            chunks += char(crc >> shift);
    }
    // The signature takes 8 bytes and IHDR 25: length 4, type 4, data 13 and checksum 4.
    png.insert(8 + 25, chunks); // after the signature and IHDR
    return png;
}

TEST(FilePoster, DesktopThumbnailCacheIsUsedWhenCurrent)
{
    vq::test::TempHome home;
    const QString path = home.file("photo.raw");
    touch(path, "raw bytes");
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    const QString folder = home.file("cache/thumbnails/large");
    QDir().mkpath(folder);
    QImage thumbnail(256, 128, QImage::Format_RGB32);
    thumbnail.fill(qRgb(200, 20, 20));
    const qint64 mtime = QFileInfo(path).lastModified().toSecsSinceEpoch();
    // The cache names a thumbnail by the MD5 of the encoded address, so the same bytes must serve
    // for the hash and for the text inside.
    const QString cached = folder + "/" + QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
    writeAll(cached, thumbnailPng(thumbnail, uri, mtime));
    EXPECT_EQ(pngTexts(thumbnailPng(thumbnail, uri, mtime)).value("Thumb::URI"), uri);
    EXPECT_EQ(cachedThumbnail(path).size(), QSize(256, 128));
    const Output poster = makePoster(path, false);
    // 256 x 128 fits 224 x 112 at the panel's centre (y 63): the centre shows the thumbnail.
    EXPECT_GT(poster.poster.pixelColor(240, 126).red(), 150);
    EXPECT_LT(poster.poster.pixelColor(240, 126).green(), 80);

    // The address and the picture are unchanged; the time inside, 100 seconds off the file's own,
    // is the one reason to refuse it.
    writeAll(cached, thumbnailPng(thumbnail, uri, mtime - 100));
    EXPECT_TRUE(cachedThumbnail(path).isNull()) << "a stale thumbnail is ignored";
}

} // namespace
} // namespace vq::shelf
