/*
 * Checks what a dragged film offers to the receiver: its file URLs, its id under the shelf's own
 * type, and optionally its picture as PNG. The picture's bytes are loaded on the first request and
 * then kept, and pictureReads() makes that visible. The tests rewrite or omit the file behind the
 * object to tell a late read from an early one and a kept result from a repeated read.
 */
#include "shelf/import/ShelfSources.h"
#include "shelf/views/FilmDragMimeData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace vq::shelf {
namespace {

const QString kPng = QStringLiteral("image/png");

// True only if every byte was accepted. The file closes on return, which flushes it before the
// caller goes on.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The picture is read when a receiver asks for it, not when the drag starts, and only once.
TEST(FilmDragMimeData, ThePictureIsReadOnlyWhenAskedFor)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("film.png"));
    // Plain text will do, since the bytes are handed over as they are and not decoded.
    ASSERT_TRUE(writeFile(file, "first"));
    FilmDragMimeData mime({QUrl::fromLocalFile(file)}, "ID-1", file);
    EXPECT_TRUE(mime.hasFormat(kPng));
    EXPECT_TRUE(mime.formats().contains(kPng));
    EXPECT_TRUE(mime.formats().contains(QStringLiteral("text/uri-list")));
    EXPECT_EQ(mime.pictureReads(), 0) << "offering the picture reads nothing";

    // Rewritten after the object was built, so receiving these bytes proves that the read happened
    // on request.
    ASSERT_TRUE(writeFile(file, "\x89PNG later"));
    EXPECT_EQ(mime.data(kPng), QByteArray("\x89PNG later"));
    ASSERT_TRUE(writeFile(file, "changed again"));
    EXPECT_EQ(mime.data(kPng), QByteArray("\x89PNG later")) << "one drag hands out one picture";
    EXPECT_EQ(mime.pictureReads(), 1);
    EXPECT_EQ(mime.urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(mime.data(loader::ownedFilmDragType), QByteArray("ID-1"));
}

TEST(FilmDragMimeData, WithoutAReadablePictureOnlyTheFilesGo)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.png"));
    // A picture whose file is gone is still offered, because its absence only shows when it is
    // read.
    const struct {
        const char* name;
        std::optional<QString> picture;
        bool offered;
    } cases[] = {{"no picture offered", std::nullopt, false}, {"the picture's file vanished", missing, true}};
    for (const auto& c : cases) {
        FilmDragMimeData mime({QUrl::fromLocalFile(missing)}, "ID-2", c.picture);
        EXPECT_EQ(mime.hasFormat(kPng), c.offered) << c.name;
        EXPECT_TRUE(mime.data(kPng).isEmpty()) << c.name;
        // Asked a second time on purpose: a failed read counts as the one read and is not tried
        // again, so the count below stays at 1.
        EXPECT_TRUE(mime.data(kPng).isEmpty()) << c.name;
        EXPECT_EQ(mime.pictureReads(), c.offered ? 1 : 0) << c.name;
        EXPECT_EQ(mime.urls().size(), 1) << c.name;
        EXPECT_EQ(mime.data(loader::ownedFilmDragType), QByteArray("ID-2")) << c.name;
    }
}

} // namespace
} // namespace vq::shelf
