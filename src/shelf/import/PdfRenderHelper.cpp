/*
 * Runs as the separate process: it checks its arguments, opens the document, then writes a header
 * and one record per page to standard output in the byte layout that PdfReader expects. Each page
 * is rendered and written before the next one starts, so the images do not pile up in memory.
 * Messages go to standard error, because a stray byte in the output would put the reader out of
 * step.
 */
#include "shelf/import/PdfRenderHelper.h"

#include "shelf/import/PdfRaster.h"
#include "shelf/import/PdfRenderProtocol.h"

#include <QByteArray>
#include <QPdfDocument>
#include <QString>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vq::shelf {

namespace {

// Writes everything or ends the process: a parent that stopped reading has given up on us.
void writeAll(const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(size));
        // Interrupted before anything was written: the same bytes are tried again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            std::fprintf(stderr, "%s: output closed\n", pdfhelper::kProgramName);
            std::_Exit(1);
        }
        data += written;
        size -= written;
    }
}

void appendInt(QByteArray& out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendDouble(QByteArray& out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    out.append(bytes, 8);
}

bool parseCount(const char* text, int& value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it. An empty text leaves end at text, and
    // "12x" leaves it at the x; both are refused, and value stays untouched.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < 0 || parsed > 1'000'000) {
        return false;
    }
    value = int(parsed);
    return true;
}

} // namespace

int runPdfRenderHelper(int argc, char** argv)
{
    int limit = 0;
    int longest = 0;
    // A page limit of 0 is allowed and gives the document header alone, while a longest side of 0
    // is refused.
    if (argc != 4 || !parseCount(argv[2], limit) || !parseCount(argv[3], longest) || longest < 1) {
        std::fprintf(stderr, "usage: %s <file> <page limit> <longest side in pixels>\n", pdfhelper::kProgramName);
        return pdfhelper::kUsage;
    }
    QPdfDocument document;
    // These checks come before the first write, so a failed open leaves the output empty and the
    // exit code tells the reason.
    if (document.load(QString::fromLocal8Bit(argv[1])) != QPdfDocument::Error::None
        || document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) {
        return pdfhelper::kUnreadable;
    }
    const int pageCount = document.pageCount();
    // The length is given because kMagic has no terminating zero.
    QByteArray header(pdfhelper::kMagic, 4);
    appendInt(header, pageCount);
    writeAll(header.constData(), header.size());

    const int n = std::min(pageCount, limit);
    for (int i = 0; i < n; ++i) {
        const QSizeF points = document.pagePointSize(i);
        const QImage image = rasterizePdfPage(document, i, longest);
        QByteArray record;
        appendInt(record, i);
        // Sent at full precision: the reader works out the expected pixel size from these two
        // numbers and refuses a page that differs.
        appendDouble(record, points.width());
        appendDouble(record, points.height());
        appendInt(record, image.isNull() ? 0 : image.width());
        appendInt(record, image.isNull() ? 0 : image.height());
        writeAll(record.constData(), record.size());
        // A null image has width 0 and 0 bytes per line, so it comes this way and writes nothing,
        // matching the 0 x 0 in its record. Padded rows are written one at a time without their
        // padding.
        if (image.bytesPerLine() == qsizetype(image.width()) * 4) {
            writeAll(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        } else {
            for (int y = 0; y < image.height(); ++y) {
                writeAll(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
            }
        }
    }
    return 0;
}

} // namespace vq::shelf
