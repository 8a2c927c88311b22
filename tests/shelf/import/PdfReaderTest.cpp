/*
 * Exercises PdfReader, which has a separate helper process draw the pages and takes them from its
 * output. Real documents are compared pixel by pixel with pages drawn in this process, while shell
 * scripts standing in for the helper send wrong, partial or no data. Whatever goes wrong, the
 * caller must get the same message or an empty result within a bounded time. Several tests also
 * look in /proc to see that no child process remains. The limits and the helper to run are set
 * through a ScopedPdfReadLimits object, which has to exist before the reader is made.
 */
#include "PdfFixture.h"
#include "Refusal.h"
#include "foundation/PirkError.h"
#include "shelf/import/FilePoster.h"
#include "shelf/import/PdfPages.h"
#include "shelf/import/PdfReader.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vq::shelf {
namespace {

const QString kUnreadable = QStringLiteral("无法读取此 PDF（可能已加密或已损坏）");

using test::refusal;

// Opening and reading both happen inside the guarded call, because either may throw. The loop ends
// when nextPage returns no page, so a helper that behaves gives no error.
QString readingError(const QString& path, int limit = 3, int longest = 40)
{
    return refusal([&] {
        PdfReader reader(path, limit, longest);
        while (reader.nextPage()) {
        }
    });
}

// Processes this one started and has not reaped yet.
QStringList childProcesses()
{
    QStringList children;
    // Linux lists children under the thread that started them, so looking at the main thread alone
    // would miss a helper started from another.
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (file.open(QIODevice::ReadOnly)) {
            children += QString::fromLatin1(file.readAll()).split(u' ', Qt::SkipEmptyParts);
        }
    }
    return children;
}

// A helper that hangs is stopped only when its time runs out, so one second for opening and one
// for each page keep these tests short.
PdfReadLimits quickLimits(const QString& helper = {})
{
    PdfReadLimits limits;
    limits.openMs = 1000;
    limits.pageMs = 1000;
    limits.helperOverride = helper;
    return limits;
}

QByteArray int32Bytes(qint32 value)
{
    // The byte order is fixed as little-endian, so the scripted output is the same whatever
    // machine runs the test.
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray doubleBytes(double value)
{
    quint64 bits;
    // Copying the bits is the defined way to see a double as an integer, which can then be put in
    // little-endian order like the other fields.
    std::memcpy(&bits, &value, 8);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    return QByteArray(bytes, 8);
}

// Builds the 28 bytes that precede a page's pixels: index (4), size in points (8 + 8) and size in
// pixels (4 + 4), with no padding. Writing a struct out directly could add padding and shift the
// later fields.
QByteArray pageHeader(qint32 index, double widthPt, double heightPt, qint32 width, qint32 height)
{
    return int32Bytes(index) + doubleBytes(widthPt) + doubleBytes(heightPt) + int32Bytes(width) + int32Bytes(height);
}

// A stand-in for the helper: prints `output`, then runs `then` (a shell line).
QString fakeHelper(const vq::test::TempHome& home, const QString& name, const QByteArray& output,
                   const QByteArray& then)
{
    // The output goes through a file and cat because it contains zero bytes, which a shell script
    // cannot hold in its text.
    test::writeBytes(home.file(name + ".out"), output);
    const QString script = home.file(name + ".sh");
    test::writeBytes(script, "#!/bin/sh\ncat '" + home.file(name + ".out").toUtf8() + "'\n" + then + "\n");
    // The script is started as a program, so it needs the execute permission.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

TEST(PdfReader, PagesAreTheSameAsDrawnInProcess)
{
    vq::test::TempHome home;
    const QString path = home.file("pages.pdf");
    // The fourth page is there to be left out: the reader is asked for three, must still report
    // four, and must then stop.
    test::writeBytes(path, test::minimalPdf({{612, 792, 0}, {2384, 3370, 0}, {612, 792, 90}, {100, 100, 0}}));
    QPdfDocument document;
    ASSERT_EQ(document.load(path), QPdfDocument::Error::None);

    PdfReader reader(path, 3, 900);
    EXPECT_EQ(reader.pageCount(), 4);
    for (int i = 0; i < 3; ++i) {
        const std::optional<PdfPageImage> page = reader.nextPage();
        ASSERT_TRUE(page) << i;
        EXPECT_EQ(page->index, i);
        EXPECT_EQ(page->pointSize, document.pagePointSize(i)) << i;
        // The reference is drawn here by the same function with the same 900 pixel limit, so size,
        // rotation and each pixel have to agree.
        const QImage expected = renderPDFPage(document, i, 900);
        EXPECT_EQ(page->image.size(), expected.size()) << i;
        EXPECT_TRUE(page->image == expected) << "page " << i << ": the same pixels";
    }
    EXPECT_FALSE(reader.nextPage()) << "three pages asked for";

    const std::optional<QImage> poster = pdfFirstPageImage(path, poster::kPDFPosterSide);
    ASSERT_TRUE(poster);
    EXPECT_TRUE(*poster == renderPDFPage(document, 0, poster::kPDFPosterSide));
}

// A mutation of our own locked seed document on which the reader never returns from opening.
TEST(PdfReader, ADocumentThatHangsTheReaderIsStoppedAtTheLimit)
{
    vq::test::TempHome home;
    const QString path = home.file("spins.pdf");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VQ_SHELF_FIXTURES "/reader-spins.pdf"), path));
    ScopedPdfReadLimits limits(quickLimits());

    EXPECT_EQ(refusal([&] {
                  renderPDFPages(
                      path, 2, [](int, int, const QImage&, const QByteArray&) {}, 200);
              }),
              kUnreadable);
    EXPECT_EQ(refusal([&] { exportPDFPageImages(path, home.file("out"), {}, 2, 200); }), kUnreadable);
    EXPECT_FALSE(QFileInfo::exists(home.file("out"))) << "nothing made for a document that never opened";
    // The poster does not pass the error on. It falls back to a card, so a document that hangs can
    // still be shown.
    const poster::Output poster = poster::makePoster(path, false);
    EXPECT_EQ(poster.width, poster::kCardWidth) << "the file's card instead of its first page";
    EXPECT_TRUE(childProcesses().isEmpty()) << "every helper killed and reaped";
}

TEST(PdfReader, AHelperThatMisbehavesGivesTheErrorAndIsStopped)
{
    vq::test::TempHome home;
    // A valid greeting is the four letters VQPD and then the page count. Cases that begin with it
    // get past opening and fail at a later step.
    const QByteArray onePage = QByteArray("VQPD") + int32Bytes(1);
    struct Case {
        const char* name;
        QByteArray output;
        QByteArray then;
    };
    // The sleeping cases use exec so that sleep replaces the shell; otherwise killing the helper
    // would leave sleep running as an orphan. A page of 40,000 x 40,000 is far beyond the longest
    // side of 40 that was asked for. The cut page promises 40 x 40 = 1,600 pixels but sends 100
    // bytes, too few even at one byte a pixel.
    const Case cases[] = {
        {"greets wrongly", "hello\n", "exit 0"},
        {"no pages", QByteArray("VQPD") + int32Bytes(0), "exit 0"},
        {"silent after opening", onePage, "exec sleep 600"},
        {"a page larger than asked", onePage + pageHeader(0, 612, 792, 40'000, 40'000), "exec sleep 600"},
        {"a page out of order", onePage + pageHeader(1, 20, 20, 40, 40), "exit 0"},
        {"ends inside the pixels", onePage + pageHeader(0, 20, 20, 40, 40) + QByteArray(100, '\x7f'), "exit 0"},
        {"crashes", onePage, "kill -SEGV $$"},
    };
    for (const Case& c : cases) {
        ScopedPdfReadLimits limits(
            quickLimits(fakeHelper(home, QString::fromLatin1(c.name).replace(u' ', u'-'), c.output, c.then)));
        QElapsedTimer clock;
        clock.start();
        // any.pdf does not exist, which makes no difference because the scripts never look at
        // their arguments. The error comes from what the helper did.
        EXPECT_EQ(readingError(home.file("any.pdf")), kUnreadable) << c.name;
        // The bound is generous for slow machines but far below the 600 seconds that the sleeping
        // helpers would take.
        EXPECT_LT(clock.elapsed(), 60'000) << c.name << ": stopped at the limit, not waited for";
        EXPECT_TRUE(childProcesses().isEmpty()) << c.name;
    }
    // A missing helper is an error too: outside PDFs are never read inside the program.
    ScopedPdfReadLimits missing(quickLimits(home.file("no-such-helper")));
    // This document is a real one, so the absent helper is the only possible cause of the error.
    test::writeBytes(home.file("good.pdf"), test::minimalPdf({{}}));
    EXPECT_EQ(readingError(home.file("good.pdf")), kUnreadable);
    EXPECT_FALSE(pdfFirstPageImage(home.file("good.pdf"), 640));
}

TEST(PdfReader, TheHelperRunsConfined)
{
    vq::test::TempHome home;
    // An open file of ours that is not close-on-exec must not reach the helper.
    const QString marker = home.file("marker");
    test::writeBytes(marker, "x");
    // Opened without O_CLOEXEC on purpose: such a descriptor survives exec, so it would show up in
    // the helper unless it is closed on the way.
    const int fd = ::open(QFile::encodeName(marker).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const QString report = home.file("report");
    // The script reports on itself: its address space limit, its core file limit, then the target
    // of each open descriptor. It sends no greeting and exits with 2, so the read is expected to
    // fail; the report is what counts.
    const QByteArray probe = "{ ulimit -v; ulimit -c; for f in /proc/$$/fd/*; do readlink \"$f\"; done; } > '"
        + report.toUtf8() + "'; exit 2";
    PdfReadLimits limits = quickLimits(fakeHelper(home, "probe", {}, probe));
    limits.memoryBytes = qint64(512) << 20;
    ScopedPdfReadLimits guard(limits);
    EXPECT_EQ(readingError(home.file("any.pdf")), kUnreadable);
    ::close(fd);

    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
#if !defined(__SANITIZE_ADDRESS__)
    // The cap was set as 512 << 20 bytes, while ulimit -v prints KiB, hence 512 * 1024 = 524,288.
    // AddressSanitizer reserves far more address space than that, so the figure is not compared in
    // such a build.
    EXPECT_EQ(lines[0], QString::number(512 * 1024)) << "address space in KiB";
#endif
    EXPECT_EQ(lines[1], "0") << "no core files";
    EXPECT_FALSE(lines.contains(marker));
}

// The program finds its helper beside itself (the build), else where the install puts it;
// another folder holds none.
TEST(PdfReader, TheProgramFindsItsHelperBuiltOrInstalled)
{
    QTemporaryDir root;
    const auto place = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QString besideBin = root.filePath("beside/bin");
    const QString installedBin = root.filePath("installed/bin");
    const QString emptyBin = root.filePath("empty/bin");
    place(besideBin + "/vorquell-pdf-render");
    // This folder gets a helper in both places, so finding the one beside the program shows that
    // it takes precedence.
    place(QDir::cleanPath(root.filePath("beside/bin/" VQ_PDF_HELPER_FROM_PROGRAM)));
    // The macro is a path relative to the program's folder. Cleaning it gives the plain form in
    // which the result is compared.
    const QString installed = QDir::cleanPath(installedBin + "/" VQ_PDF_HELPER_FROM_PROGRAM);
    place(installed);
    QDir().mkpath(emptyBin);
    // A name that merely begins like the helper's must not be taken for it, so this folder still
    // counts as having none.
    place(root.filePath("empty/bin/vorquell-pdf-render.old"));
    const struct {
        QString programFolder;
        QString helper;
    } cases[] = {
        {besideBin, besideBin + "/vorquell-pdf-render"},
        {installedBin, installed},
        {emptyBin, QString()},
        {QString(), QString()},
    };
    // Not finding a helper gives an empty string, and so does an empty program folder.
    for (const auto& c : cases) {
        EXPECT_EQ(locatePdfRenderHelper(c.programFolder), c.helper) << c.programFolder.toStdString();
    }
    EXPECT_FALSE(installed.startsWith(installedBin + "/")) << "the helper is no command in bin";
    EXPECT_TRUE(pdfRenderHelperPath().endsWith("/vorquell-pdf-render")) << "the tests find the built helper";
}

} // namespace
} // namespace vq::shelf
