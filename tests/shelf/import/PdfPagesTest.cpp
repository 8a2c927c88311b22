/*
 * Checks both directions between pictures and PDFs: writing an image as a one-page PDF, and
 * drawing or exporting the pages of a document as PNG images. Fixture documents with chosen page
 * sizes and rotations make the expected pixel sizes exact. The tests also pin down file names,
 * owner-only permissions, page limits and the single message given for documents that cannot be
 * read.
 */
#include "PdfFixture.h"
#include "Refusal.h"
#include "foundation/PirkError.h"
#include "shelf/import/PdfPages.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vq::shelf {
namespace {

const QString kUnreadable = QStringLiteral("无法读取此 PDF（可能已加密或已损坏）");

// Keeps only the permission bits. The structure starts zeroed, so a path that does not exist gives
// 0 and fails a comparison with 0600.
int modeOf(const QString& path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 0777;
}

using test::refusal;

TEST(ImagePDF, PageSizesNamesAndModes)
{
    // A pixel becomes three quarters of a point, so 1000 x 500 gives 750 x 375. 40,000 x 100 would
    // give 30,000 x 75; the long side is held to 14,000 and the other shrinks with it, 75 * 14,000
    // / 30,000 = 35. One pixel would give 0.75 and is raised to 1.
    EXPECT_EQ(imagePDFPageSize(1000, 500), QSizeF(750, 375));
    EXPECT_EQ(imagePDFPageSize(40'000, 100), QSizeF(14'000, 35));
    EXPECT_EQ(imagePDFPageSize(1, 1), QSizeF(1, 1));

    vq::test::TempHome home;
    const QString folder = home.file("out/pdfs");
    QImage image(1000, 500, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QDateTime date(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString first = writeImagePDF(image, folder, date);
    // The same second gives the same name, so the second file takes the suffix -2 and the first is
    // not overwritten.
    const QString second = writeImagePDF(image, folder, date);
    EXPECT_EQ(QFileInfo(first).fileName(), "Vorquell-20260304_050607.pdf");
    EXPECT_EQ(QFileInfo(second).fileName(), "Vorquell-20260304_050607-2.pdf");
    EXPECT_EQ(modeOf(first), 0600);
    // The pattern starts with a dot, so QDir lists such files only with the Hidden flag; without
    // it this check would pass whatever was left behind.
    EXPECT_TRUE(QDir(folder).entryList({".vorquell-pdf-*"}, QDir::Hidden | QDir::Files).isEmpty());

    QPdfDocument document;
    ASSERT_EQ(document.load(first), QPdfDocument::Error::None);
    EXPECT_EQ(document.pagePointSize(0), QSizeF(750, 375));
    const QImage page = renderPDFPage(document, 0, 300);
    // At 300 pixels on the long side the page is 300 x 150, so this is its centre.
    EXPECT_EQ(page.pixelColor(150, 75).lightness(), 255) << "transparency becomes white";

    EXPECT_EQ(refusal([&] { writeImagePDF(QImage(), folder, date); }), QStringLiteral("PDF 转换失败"));
}

TEST(PdfPages, RenderSizesAndRotation)
{
    vq::test::TempHome home;
    const QString path = home.file("pages.pdf");
    test::writeBytes(path, test::minimalPdf({{612, 792, 0}, {2384, 3370, 0}, {612, 792, 90}}));
    QPdfDocument document;
    ASSERT_EQ(document.load(path), QPdfDocument::Error::None);
    // Twice 612 x 792 is 1224 x 1584, which stays under the 2200 asked for. The next page would
    // pass it when doubled, so its long side becomes 2200 and its width 2384 * 2200 / 3370, about
    // 1556.
    EXPECT_EQ(renderPDFPage(document, 0, 2200).size(), QSize(1224, 1584)) << "at most twice the size in points";
    EXPECT_EQ(renderPDFPage(document, 1, 2200).size(), QSize(1556, 2200));
    const QImage landscape = renderPDFPage(document, 2, 792);
    EXPECT_EQ(landscape.size(), QSize(792, 612)) << "a portrait page turned a quarter shows landscape";
}

TEST(PdfPages, ExportNamesLimitsAndBrokenFiles)
{
    vq::test::TempHome home;
    const QString path = home.file("long.pdf");
    test::writeBytes(path, test::minimalPdf(QList<test::PdfPage>(250, test::PdfPage{60, 80, 0})));
    const ExportedPages pages =
        exportPDFPageImages(path, home.file("export"), QStringLiteral("Report: Q1/Q2.pdf"), 200, 40);
    // The colon and the slash both become hyphens, so the title cannot add a folder level of its
    // own.
    EXPECT_EQ(pages.folder, home.file("export/Report- Q1-Q2_pages"));
    EXPECT_EQ(pages.written, 200);
    // The count is that of the whole document, not of the 200 pages written, so a caller can tell
    // that the export stopped early.
    EXPECT_EQ(pages.pageCount, 250);
    const QStringList files = QDir(pages.folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 200);
    EXPECT_EQ(files.first(), "Report- Q1-Q2_p001.png");
    EXPECT_EQ(files.last(), "Report- Q1-Q2_p200.png");
    EXPECT_EQ(modeOf(pages.folder + "/" + files.first()), 0600);

    int calls = 0;
    const RenderedPages rendered = renderPDFPages(
        path, 3,
        [&](int index, int count, const QImage& image, const QByteArray& png) {
            // Pages arrive in order from index 0, and the count passed along is the document's 250
            // even though only 3 were asked for.
            EXPECT_EQ(index, calls++);
            EXPECT_EQ(count, 250);
            EXPECT_FALSE(image.isNull());
            EXPECT_TRUE(png.startsWith("\x89PNG"));
        },
        40);
    EXPECT_EQ(rendered.rendered, 3);

    // Locked and damaged documents fail with the message, before any folder is made.
    test::writeBytes(home.file("locked.pdf"), test::lockedPdf());
    QByteArray damaged = test::minimalPdf({{}});
    damaged.truncate(damaged.size() / 2);
    test::writeBytes(home.file("damaged.pdf"), damaged);
    test::writeBytes(home.file("empty.pdf"), test::minimalPdf({}));
    // The last name is never written, so a missing file is held to the same message as a locked,
    // damaged or pageless one.
    for (const char* name : {"locked.pdf", "damaged.pdf", "empty.pdf", "missing.pdf"}) {
        const QString broken = home.file(name);
        EXPECT_EQ(refusal([&] { exportPDFPageImages(broken, home.file("never"), {}, 5, 40); }), kUnreadable) << name;
        EXPECT_EQ(refusal([&] {
                      renderPDFPages(
                          broken, 5, [](int, int, const QImage&, const QByteArray&) {}, 40);
                  }),
                  kUnreadable)
            << name;
    }
    EXPECT_FALSE(QFileInfo::exists(home.file("never")));
}

TEST(PdfPages, FileStems)
{
    // Only the last .pdf is removed, in either case, and outer spaces go too. When nothing usable
    // remains, as with "   .pdf" or the lone dot left of "..pdf", the stem is PDF.
    const std::pair<const char*, const char*> cases[] = {
        {"Report: Q1/Q2.pdf", "Report- Q1-Q2"}, {"   .pdf", "PDF"}, {"..pdf", "PDF"},   {"notes", "notes"},
        {" spaced name.PDF ", "spaced name"},   {"", "PDF"},        {"a.b.pdf", "a.b"},
    };
    for (const auto& [name, stem] : cases) {
        EXPECT_EQ(pdfFileStem(QString::fromUtf8(name)), QString::fromUtf8(stem)) << name;
    }
    // Padding to three digits makes sorting by name the same as page order up to page 999, which
    // the export test relies on for its first and last file.
    EXPECT_EQ(pdfPageFileName("Doc", 7), "Doc_p007.png");
}

} // namespace
} // namespace vq::shelf
