/*
 * Puts real images, videos, PDFs, folders, sockets, pipes and links into a temporary home and
 * checks what resolveImport makes of each path. A source either resolves to a kind with its
 * cleaned path, image or poster, or is refused with an exact message, which the refusal helper
 * turns into a string to compare. The batch test then runs several sources through resolveImports,
 * where a missing file is left out but a cancelled token ends the whole call with an exception.
 */
#include "PdfFixture.h"
#include "VideoFixture.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "shelf/import/ImportResolution.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vq::shelf {
namespace {

using Kind = ResolvedShelfImport::Kind;

// The ASSERT returns from this helper only, so after a failed open the test is marked failed but
// its caller carries on. The file closes when the helper returns, so the bytes are on disk before
// a path is resolved.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

ShelfImageSource fileSource(const QString& path)
{
    return ShelfImageSource::fromFileURL(QUrl::fromLocalFile(path));
}

// Gives the error's message, or "(resolved)" when nothing is thrown, so that an unexpected success
// shows up as a readable mismatch. An exception of an unrelated type passes through and fails the
// test.
QString refusal(const ShelfImageSource& source)
{
    try {
        resolveImport(source, defaultImageLoader());
    } catch (const foundation::PirkError& error) {
        return error.message();
    }
    return QStringLiteral("(resolved)");
}

TEST(ImportResolution, WhatEachFileBecomes)
{
    vq::test::TempHome home;
    const QImage image(12, 8, QImage::Format_RGB32);
    writeAll(home.file("shot.png"), foundation::pngData(image));
    QByteArray damaged = foundation::pngData(image);
    // 40 bytes keep the PNG signature (8) and the header chunk (25) but no pixels. The picture can
    // be recognised yet not decoded, and the expected result is a plain file, not a refusal.
    damaged.truncate(40);
    writeAll(home.file("broken.jpg"), damaged);
    // These two have the names of videos but not the contents. Both must come out as plain files,
    // while clip.MOV, a real video, keeps its kind despite the upper-case ending.
    writeAll(home.file("notes.ts"), "not a transport stream");
    writeAll(home.file("unknown.MOV"), "not a movie either");
    ASSERT_TRUE(test::writeTestVideo(home.file("clip.MOV"), 64, 48, 5, 25));
    test::writeBytes(home.file("doc.pdf"), test::minimalPdf({{200, 100, 0}}));
    QDir().mkpath(home.file("Folder"));
    // Over the decode limit: hung as a file without being read (sparse, so it costs nothing).
    writeAll(home.file("huge.png"), {});
    ASSERT_EQ(::truncate(QFile::encodeName(home.file("huge.png")).constData(), kMaxImageFileBytes + 1), 0);

    struct Case {
        const char* name;
        QString path;
        Kind kind;
        bool directory;
    };
    const Case cases[] = {
        {"image", home.file("shot.png"), Kind::image, false},
        {"reached through dots", home.path() + "/Folder/../shot.png", Kind::image, false},
        {"damaged JPEG", home.file("broken.jpg"), Kind::file, false},
        {"text named .ts", home.file("notes.ts"), Kind::file, false},
        {"upper-case MOV, unreadable", home.file("unknown.MOV"), Kind::file, false},
        {"upper-case MOV", home.file("clip.MOV"), Kind::video, false},
        {"PDF", home.file("doc.pdf"), Kind::file, false},
        {"folder", home.file("Folder"), Kind::file, true},
        {"image over the limit", home.file("huge.png"), Kind::file, false},
    };
    for (const Case& c : cases) {
        const ResolvedShelfImport result = resolveImport(fileSource(c.path), defaultImageLoader());
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_EQ(result.isDirectory, c.directory) << c.name;
        // The result carries the cleaned path: Folder/../shot.png under the home comes back as
        // shot.png directly under it.
        EXPECT_EQ(result.path, QDir::cleanPath(c.path)) << c.name;
    }
    // The fixture page is 200 x 100 points and a page is drawn at no more than two pixels a point,
    // hence 400.
    EXPECT_EQ(resolveImport(fileSource(home.file("doc.pdf")), defaultImageLoader()).poster.width, 400)
        << "a PDF's poster is its first page";
    EXPECT_EQ(resolveImport(fileSource(home.file("Folder")), defaultImageLoader()).poster.isFolder, true);
}

TEST(ImportResolution, SpecialFilesAndMissingOnes)
{
    vq::test::TempHome home;
    QLocalServer socket;
    // The server has to stay in scope until the loop ends: closing it removes the socket file, and
    // the case would then be a missing file instead of a special one.
    ASSERT_TRUE(socket.listen(home.file("app.sock")));
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test. The refusal has to come from the kind of file, not from its contents.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.file("pipe")).constData(), 0600), 0);
    writeAll(home.file("real.png"), foundation::pngData(QImage(4, 4, QImage::Format_RGB32)));
    // The target is a good picture, yet the link is refused as special. The link below has no
    // target and counts as missing.
    ASSERT_TRUE(QFile::link(home.file("real.png"), home.file("link.png")));
    ASSERT_TRUE(QFile::link(home.file("nowhere"), home.file("dangling.png")));
    const QString special = QStringLiteral("不支持挂入这种特殊文件");
    const QString missing = QStringLiteral("找不到这个文件或文件夹");
    // Photo.heic.icloud is never created, and still gets the iCloud message instead of the missing
    // one: the name decides before existence does.
    const std::pair<QString, QString> cases[] = {
        {home.file("app.sock"), special},
        {home.file("pipe"), special},
        {QStringLiteral("/dev/null"), special},
        {home.file("link.png"), special},
        {home.file("dangling.png"), missing},
        {home.file("absent.png"), missing},
        {home.file("Photo.heic.icloud"), QStringLiteral("该文件还在 iCloud 云端，已开始自动下载，稍后再拖入")},
        // Kernel tables look like regular files (and folders): a copy would store the program's
        // own environment or a snapshot of the system.
        {QStringLiteral("/proc/self/environ"), special},
        {QStringLiteral("/proc/version"), special},
        {QStringLiteral("/proc/1"), special},
        {QStringLiteral("/sys/devices/system/cpu/online"), special},
    };
    for (const auto& [path, message] : cases) {
        EXPECT_EQ(refusal(fileSource(path)), message) << path.toStdString();
    }
}

TEST(ImportResolution, Batches)
{
    vq::test::TempHome home;
    writeAll(home.file("a.png"), foundation::pngData(QImage(3, 3, QImage::Format_RGB32)));
    writeAll(home.file("c.png"), foundation::pngData(QImage(5, 5, QImage::Format_RGB32)));
    // b.png is never written. It is dropped without failing the batch, and the widths 3 and 5 show
    // that the others keep their order.
    const QList<ShelfImageSource> three = {fileSource(home.file("a.png")), fileSource(home.file("b.png")),
                                           fileSource(home.file("c.png"))};
    const QList<ResolvedShelfImport> results = resolveImports(three, defaultImageLoader());
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].image.width(), 3);
    EXPECT_EQ(results[1].image.width(), 5);
    EXPECT_TRUE(resolveImports({}, defaultImageLoader()).isEmpty());

    // Cancelled while the second source loads: the batch ends before the third.
    CancelToken token;
    int calls = 0;
    // Wraps the default loader to count calls and to cancel from inside the second one, a point
    // that is the same on every run.
    const ShelfImageLoaderFunction loader = [&](const ShelfImageSource& source, const CancelToken* cancel) {
        if (++calls == 2) {
            token.cancel();
        }
        return defaultImageLoader()(source, cancel);
    };
    const QByteArray png = foundation::pngData(QImage(2, 2, QImage::Format_RGB32));
    // The first source has already loaded by then, but the caller gets the exception and no
    // partial list.
    EXPECT_THROW(resolveImports({ShelfImageSource::fromData(png), ShelfImageSource::fromData(png),
                                 ShelfImageSource::fromData(png)},
                                loader, &token),
                 ImportCancelled);
    EXPECT_EQ(calls, 2);

    // The loader's refusal of bytes reaches the caller unchanged.
    EXPECT_EQ(refusal(ShelfImageSource::fromData("")),
              QStringLiteral("无法读取这张图片，请复制图片本身；单张最多 32 MB、1 亿像素"));
}

} // namespace
} // namespace vq::shelf
