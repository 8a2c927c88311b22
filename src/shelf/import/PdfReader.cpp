/*
 * Reads a PDF without parsing it in this process: a child program decodes it and sends back
 * fixed-size headers and raw pixels over a pipe. The constructor copies the process-wide limits,
 * starts the child and reads the document header, so a constructed reader already knows its page
 * count. Each nextPage call then takes one record, in stream order. Both read through readExactly
 * against a deadline set at the start of the phase, and a failed read or check ends in fail, which
 * stops the child and throws.
 */
#include "shelf/import/PdfReader.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "shelf/ShelfLog.h"
#include "shelf/import/PdfRaster.h"
#include "shelf/import/PdfRenderProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QtEndian>

#include <cstring>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vq::shelf {

namespace {

const QString kUnreadablePDF = QStringLiteral("无法读取此 PDF（可能已加密或已损坏）");

// Guards currentLimits. A reader copies the limits once when it is constructed, so a later change
// does not reach a read already under way.
QMutex limitsLock;
PdfReadLimits currentLimits;

qint32 int32At(const char* bytes)
{
    return qFromLittleEndian<qint32>(bytes);
}

double doubleAt(const char* bytes)
{
    // The value is put in order as an integer and then copied bit for bit: offsets such as 4 and
    // 12 in a page header are not aligned for a double, so a pointer cast would not do.
    const quint64 bits = qFromLittleEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// Runs in the child between fork and exec: system calls only.
void confineHelper(rlim_t memoryBytes)
{
    // Zero leaves the address space uncapped. Otherwise the soft and hard limits are set together,
    // so an unprivileged helper cannot raise its own cap again.
    if (memoryBytes > 0) {
        const rlimit memory{memoryBytes, memoryBytes};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // The helper goes when the thread that waits for it goes.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // None of the program's open files reaches the reader.
    ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
}

bool sanitizedBuild()
{
#if defined(__SANITIZE_ADDRESS__)
    return true; // the sanitizer reserves far more address space than any cap allows
#else
    return false;
#endif
}

} // namespace

PdfReadLimits pdfReadLimits()
{
    QMutexLocker locker(&limitsLock);
    return currentLimits;
}

void setPdfReadLimits(const PdfReadLimits& limits)
{
    QMutexLocker locker(&limitsLock);
    currentLimits = limits;
}

namespace {

bool isProgramFile(const QString& path)
{
    // A folder of that name or a file without execute permission does not count, and the search
    // goes on to the next place.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString locatePdfRenderHelper(const QString& programFolder)
{
    // With an empty folder the path below would start at the file system root.
    if (programFolder.isEmpty()) {
        return {};
    }
    const QString beside = programFolder + u'/' + QLatin1String(pdfhelper::kProgramName);
    if (isProgramFile(beside)) {
        return beside;
    }
#if defined(VQ_INSTALLED_PDF_HELPER)
    // Where the install puts it, by the path from the program's folder: a relocated install
    // (another prefix, a package unpacked elsewhere) still finds it.
    const QString installed = QDir::cleanPath(programFolder + u'/' + QStringLiteral(VQ_INSTALLED_PDF_HELPER));
    if (isProgramFile(installed)) {
        return installed;
    }
#endif
#if defined(VQ_BUILD_TREE) && defined(VQ_BUILD_TREE_PDF_HELPER)
    // Only a program run from inside the build tree looks there, never an installed one.
    const QString tree = QDir::cleanPath(QStringLiteral(VQ_BUILD_TREE));
    // The added slash keeps a sibling folder out: /work/build-old does not count as inside
    // /work/build.
    if (QDir::cleanPath(programFolder).startsWith(tree + u'/')) {
        const QString built = QStringLiteral(VQ_BUILD_TREE_PDF_HELPER);
        if (isProgramFile(built)) {
            return built;
        }
    }
#endif
    return {};
}

QString pdfRenderHelperPath()
{
    // Looked up once: the program's folder does not change, and worker threads ask at the same time.
    static const QString path = locatePdfRenderHelper(QCoreApplication::applicationDirPath());
    // An empty result is kept too, so a helper put in place later is found only after a restart.
    return path;
}

// Returns only once the document header has arrived. A limit of 0 or less still opens the document
// and gives its page count, but nextPage then returns none. When this throws, the destructor does
// not run, so fail has to stop the child itself.
PdfReader::PdfReader(const QString& path, int limit, int longest)
    : m_limits(pdfReadLimits()), m_path(path), m_longest(longest)
{
    const QString helper = m_limits.helperOverride.isEmpty() ? pdfRenderHelperPath() : m_limits.helperOverride;
    if (helper.isEmpty()) {
        qCWarning(lcShelf) << "no" << pdfhelper::kProgramName << "beside the program: outside PDFs cannot be read";
        throw foundation::PirkError(foundation::localized(kUnreadablePDF));
    }
    if (longest < 1) {
        throw foundation::PirkError(foundation::localized(kUnreadablePDF));
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(helper);
    m_process->setArguments({path, QString::number(std::max(0, limit)), QString::number(longest)});
    // Standard output has to carry protocol bytes and nothing else, so the helper's messages go to
    // the program's own standard error.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A negative setting becomes 0, which means no cap, instead of wrapping to a huge unsigned
    // number.
    const rlim_t memory = sanitizedBuild() ? 0 : rlim_t(std::max<qint64>(0, m_limits.memoryBytes));
    m_process->setChildProcessModifier([memory] { confineHelper(memory); });
    // One deadline covers the start, the opening of the document and its header together.
    m_deadline = QDeadlineTimer(m_limits.openMs);
    m_process->start(QIODevice::ReadOnly);
    // At least 1 ms, because QProcess takes a negative time as waiting without end.
    if (!m_process->waitForStarted(std::max<int>(1, int(m_deadline.remainingTime())))) {
        qCWarning(lcShelf) << "the PDF helper did not start:" << m_process->errorString();
        fail("start");
    }
    char header[pdfhelper::kDocumentHeaderBytes];
    if (!readExactly(header, sizeof header) || std::memcmp(header, pdfhelper::kMagic, 4) != 0) {
        fail("document");
    }
    m_pageCount = int32At(header + 4);
    if (m_pageCount < 1) {
        fail("page count");
    }
    // The helper computes the same minimum, so both sides agree on the number of records: 12 pages
    // with a limit of 5 give 5.
    m_pagesToRead = std::min(m_pageCount, std::max(0, limit));
}

PdfReader::~PdfReader()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Whatever it would still do, nobody waits for it.
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

std::optional<PdfPageImage> PdfReader::nextPage()
{
    if (m_next >= m_pagesToRead) {
        return std::nullopt;
    }
    // The time starts when the caller asks, so whatever it does between two calls is not charged
    // to the page.
    m_deadline = QDeadlineTimer(m_limits.pageMs);
    char header[pdfhelper::kPageHeaderBytes];
    if (!readExactly(header, sizeof header)) {
        fail("page");
    }
    PdfPageImage page;
    page.index = int32At(header);
    // Byte offsets in the record: index 0, width 4, height 12, pixel width 20, pixel height 24, 28
    // bytes in all.
    page.pointSize = QSizeF(doubleAt(header + 4), doubleAt(header + 12));
    const QSize pixels(int32At(header + 20), int32At(header + 24));
    if (page.index != m_next) {
        fail("page order");
    }
    ++m_next;
    // No pixel bytes follow a page that did not render. It is returned with a null image and the
    // next record can still be read.
    if (pixels == QSize(0, 0)) {
        return page;
    }
    // The helper reads hostile input: take only the size this side expects for the page.
    if (pixels != pdfPagePixelSize(page.pointSize, m_longest)) {
        fail("page size");
    }
    page.image = foundation::makeRGBABitmapContext(pixels.width(), pixels.height()); // rows packed: 4 x width bytes
    // The pixels go straight into the image: 300 x 200 is 240,000 bytes with no gaps between rows,
    // just as the helper sends them.
    if (!readExactly(reinterpret_cast<char*>(page.image.bits()), page.image.sizeInBytes())) {
        fail("page pixels");
    }
    return page;
}

bool PdfReader::readExactly(char* data, qint64 size)
{
    while (size > 0) {
        // Takes whatever has arrived, possibly nothing. A 28-byte header may come as 20 bytes and
        // then 8.
        const qint64 got = m_process->read(data, size);
        if (got < 0) {
            return false;
        }
        data += got;
        size -= got;
        if (size == 0) {
            break;
        }
        // Checked only after read came up short, so the last bytes of a helper that has already
        // exited are still delivered.
        if (m_process->state() == QProcess::NotRunning || m_deadline.hasExpired()) {
            return false;
        }
        // The result is not needed: the next turn reads again and decides from what it gets.
        m_process->waitForReadyRead(std::max<int>(1, int(m_deadline.remainingTime())));
    }
    return true;
}

void PdfReader::fail(const char* what)
{
    if (m_process->state() != QProcess::NotRunning) {
        // Taken before the kill, since waiting for the child to end could itself run past the
        // deadline.
        const bool late = m_deadline.hasExpired();
        m_process->kill();
        m_process->waitForFinished(2000);
        if (late) {
            qCWarning(lcShelf) << "the PDF helper passed its time limit at" << what << "and was stopped:" << m_path;
        } else {
            qCWarning(lcShelf) << "the PDF helper wrote something unexpected at" << what
                               << "and was stopped:" << m_path;
        }
    } else if (m_process->error() == QProcess::FailedToStart) {
        // Logged where it failed.
    } else if (m_process->exitStatus() == QProcess::CrashExit) {
        qCWarning(lcShelf) << "the PDF helper crashed at" << what << "(memory limit or a damaged file):" << m_path;
    } else if (m_process->exitCode() == pdfhelper::kUnreadable) {
        qCInfo(lcShelf) << "PDF cannot be read:" << m_path;
    } else {
        qCWarning(lcShelf) << "the PDF helper ended with" << m_process->exitCode() << "at" << what << ":" << m_path;
    }
    // The causes differ only in the log; the user gets the same message for each.
    throw foundation::PirkError(foundation::localized(kUnreadablePDF));
}

} // namespace vq::shelf
