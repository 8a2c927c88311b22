/*
 * Checks what a film record derives from its own fields: the files it owns, its kind, its duration
 * text, whether its saved copy is current, and its export name. Records are built in memory with
 * just the fields a case needs, the rest left unset, as absent values have meanings of their own.
 * Only the saved copy test touches the disk, because that answer depends on the file still being
 * there.
 */
#include "shelf/store/FilmRecord.h"

#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vq::shelf {
namespace {

const QUuid kId = QUuid::fromString(QStringLiteral("6f1c2a3b-4d5e-4f60-8a9b-0c1d2e3f4a5b"));
// The same id in upper case, the spelling that stored file names use.
const QString kStem = QStringLiteral("6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B");

FilmRecord recordOf(std::optional<QString> kind, std::optional<QString> extension,
                    std::optional<QString> externalPath = std::nullopt)
{
    // Fields not passed in stay unset, which differs from empty: no extension gives no payload
    // file for an image, an empty one gives ".dat".
    FilmRecord record;
    record.id = kId;
    record.mediaKind = std::move(kind);
    record.payloadExtension = std::move(extension);
    record.externalSourcePath = std::move(externalPath);
    return record;
}

TEST(FilmRecord, OwnsTheFilesItsKindAndExtensionName)
{
    struct Case {
        const char* what;
        FilmRecord record;
        QStringList files; // suffixes after the UUID text
    };
    // The poster is normally the UUID plus ".png", followed by the payload under its own
    // extension. An image whose payload is png has one file for both. For kind "file" the two must
    // stay apart, so the poster moves to "-poster.png", for "PNG" as well. An external path means
    // the payload belongs to someone else and is not listed.
    const Case cases[] = {
        {"capture", recordOf(std::nullopt, std::nullopt), {".png"}},
        {"imported jpeg", recordOf(std::nullopt, "jpeg"), {".png", ".jpeg"}},
        {"imported png", recordOf(std::nullopt, "png"), {".png"}},
        {"empty extension", recordOf(std::nullopt, ""), {".png", ".dat"}},
        {"unknown kind is an image", recordOf("sticker", "gif"), {".png", ".gif"}},
        {"video", recordOf("video", std::nullopt), {".png", ".mp4"}},
        {"png file", recordOf("file", "png"), {"-poster.png", ".png"}},
        {"PNG file keeps its case", recordOf("file", "PNG"), {"-poster.png", ".PNG"}},
        {"pdf file", recordOf("file", "pdf"), {".png", ".pdf"}},
        {"file by reference", recordOf("file", "pdf", "/x/a.pdf"), {".png"}},
        {"folder by reference", recordOf("folder", std::nullopt, "/x"), {".png"}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const QString& suffix : c.files) {
            expected.append(kStem + suffix);
        }
        // The order counts too: poster first, then payload.
        EXPECT_EQ(c.record.storedFileNames(), expected) << c.what;
    }
}

TEST(FilmRecord, KindQueries)
{
    EXPECT_TRUE(recordOf(std::nullopt, std::nullopt).isImage());
    EXPECT_TRUE(recordOf("other", std::nullopt).isImage());
    EXPECT_TRUE(recordOf("folder", std::nullopt).isFileOrFolder());
    EXPECT_FALSE(recordOf("video", std::nullopt).isFileOrFolder());

    // The extension may come from the payload, the external path or the original file name, in any
    // letter case. Only kind "file" can be a PDF: a folder named odd.pdf and an image with
    // extension pdf are not.
    EXPECT_TRUE(recordOf("file", "PDF").isPDF());
    EXPECT_TRUE(recordOf("file", std::nullopt, "/docs/Report.Pdf").isPDF());
    FilmRecord named = recordOf("file", "dat");
    named.originalFileName = "scan.PDF";
    EXPECT_TRUE(named.isPDF());
    EXPECT_FALSE(recordOf("folder", std::nullopt, "/docs/odd.pdf").isPDF());
    EXPECT_FALSE(recordOf(std::nullopt, "pdf").isPDF());

    FilmRecord video = recordOf("video", std::nullopt);
    // Both fields are set on purpose: edits and comparisons apply to images only, so a video
    // answers no whatever it holds.
    video.revision = 3;
    video.compared = true;
    EXPECT_FALSE(video.isEdited());
    EXPECT_FALSE(video.isCompared());
    FilmRecord image = recordOf(std::nullopt, std::nullopt);
    image.revision = 0;
    EXPECT_FALSE(image.isEdited());
    image.revision = 1;
    image.compared = true;
    EXPECT_TRUE(image.isEdited());
    EXPECT_TRUE(image.isCompared());
}

TEST(FilmRecord, DurationText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut, not rounded (59.9 gives 00:59), and hours appear from 3600 s on. 400000 s
    // would be 111:06:40 and is capped at 99:59:59. Negative, non-finite and absent durations read
    // as 00:00.
    const std::pair<std::optional<double>, const char*> cases[] = {
        {59.9, "00:59"}, {3599.99, "59:59"}, {3600, "1:00:00"},       {400000, "99:59:59"}, {-1, "00:00"},
        {inf, "00:00"},  {nan, "00:00"},     {std::nullopt, "00:00"}, {61, "01:01"},        {36000, "10:00:00"},
    };
    for (const auto& [duration, text] : cases) {
        FilmRecord record;
        record.duration = duration;
        EXPECT_EQ(record.durationText(), QString::fromLatin1(text)) << duration.value_or(-99);
    }
}

TEST(FilmRecord, SavedCopyIsCurrentOnlyForAnExistingCopyOfThisRevision)
{
    vq::test::TempHome home;
    const QString saved = home.file("saved.png");
    // An empty file is enough, as the check asks whether the copy exists and not what it holds.
    QFile(saved).open(QIODevice::WriteOnly);

    FilmRecord record;
    record.savedFilePath = saved;
    EXPECT_FALSE(record.savedCopyIsCurrent()) << "never saved, although both revisions count as 0";
    record.savedRevision = 0;
    EXPECT_TRUE(record.savedCopyIsCurrent());
    record.revision = 2;
    // The saved copy is of revision 0 while the record is now at 2, so it is stale until
    // savedRevision catches up.
    EXPECT_FALSE(record.savedCopyIsCurrent());
    record.savedRevision = 2;
    EXPECT_TRUE(record.savedCopyIsCurrent());
    QFile::remove(saved);
    EXPECT_FALSE(record.savedCopyIsCurrent());
}

TEST(FilmRecord, ExportNameOfAnEditedImportedImageIsPng)
{
    FilmRecord record = recordOf(std::nullopt, "jpeg");
    EXPECT_EQ(record.exportFileName("photo.jpeg"), "photo.jpeg");
    record.revision = 1;
    // An edited import is exported as PNG, so the name has to follow. Only the last extension is
    // swapped, which makes archive.tar.gz into archive.tar.png, and an empty name becomes
    // Image.png.
    EXPECT_EQ(record.exportFileName("photo.jpeg"), "photo.png");
    EXPECT_EQ(record.exportFileName(""), "Image.png");
    EXPECT_EQ(record.exportFileName("archive.tar.gz"), "archive.tar.png");

    // Without a payload extension the record is no import, so its name stays as given even at
    // revision 4.
    FilmRecord capture = recordOf(std::nullopt, std::nullopt);
    capture.revision = 4;
    EXPECT_EQ(capture.exportFileName("shot.jpeg"), "shot.jpeg");
}

} // namespace
} // namespace vq::shelf
