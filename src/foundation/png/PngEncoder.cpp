#include "foundation/png/PngEncoder.h"

#include "foundation/FoundationLog.h"
#include "foundation/png/BandDeflater.h"
#include "foundation/png/CoreSpread.h"
#include "foundation/png/ParallelFor.h"
#include "foundation/png/PixelLayout.h"

#include <QThread>
#include <QtEndian>

#include <isa-l/crc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace vq::foundation::png {

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
// zlib header: deflate with a 32 KiB window, "fastest" level hint; 0x7801 is a multiple of 31.
constexpr uchar kZlibHeader[] = {0x78, 0x01};

quint32 chunkCrc(const char type[4], const QByteArray& data)
{
    const quint32 crc = crc32_gzip_refl(0, reinterpret_cast<const uchar*>(type), 4);
    return crc32_gzip_refl(crc, reinterpret_cast<const uchar*>(data.constData()), uint64_t(data.size()));
}

constexpr qsizetype kChunkFrame = 12; // length, type and CRC around a chunk's data

// Writes length, type and data of one chunk at `at`, and the CRC over type and data (or the given
// CRC, when the caller computed it while the data was made); returns the bytes written.
qsizetype writeChunk(char* at, const char type[4], const QByteArray& data, std::optional<quint32> crc = std::nullopt)
{
    qToBigEndian(quint32(data.size()), at);
    std::memcpy(at + 4, type, 4);
    std::memcpy(at + 8, data.constData(), size_t(data.size()));
    qToBigEndian(crc ? *crc : chunkCrc(type, data), at + 8 + data.size());
    return kChunkFrame + data.size();
}

QByteArray headerData(const QImage& image, const PixelLayout& layout)
{
    QByteArray ihdr(13, '\0');
    auto* p = reinterpret_cast<uchar*>(ihdr.data());
    qToBigEndian(quint32(image.width()), p);
    qToBigEndian(quint32(image.height()), p + 4);
    p[8] = 8; // bits per channel
    p[9] = uchar(layout.colourType);
    // compression 0 (deflate), filter method 0, no interlace: already zero
    return ihdr;
}

struct Band {
    int first = 0;
    int count = 0;
    DeflatedBand deflated;
    quint32 crc = 0; // of "IDAT" and the chunk data
};

std::vector<Band> splitIntoBands(int height, qsizetype rowBytes, qsizetype bandBytes)
{
    const int rowsPerBand = int(std::clamp<qsizetype>(bandBytes / std::max<qsizetype>(rowBytes, 1), 1, height));
    std::vector<Band> bands;
    for (int y = 0; y < height; y += rowsPerBand) {
        bands.push_back({y, std::min(rowsPerBand, height - y), {}, 0});
    }
    return bands;
}

void encodeBand(const QImage& image, const PixelLayout& layout, Band& band, bool last, const EncodeSettings& settings)
{
    const qsizetype rowBytes = qsizetype(image.width()) * layout.bytesPerPixel;
    const RowSource rows = [&](int first, int count) { return rowsInLayout(image, first, count, layout); };
    band.deflated = deflateBand(rows, band.first, band.count, rowBytes, layout.bytesPerPixel, last, settings);
    if (!band.deflated.ok) {
        return;
    }
    // The first band carries the zlib header; the last one gets the Adler-32 appended later.
    if (band.first == 0) {
        band.deflated.data.prepend(reinterpret_cast<const char*>(kZlibHeader), 2);
    }
    band.crc = chunkCrc("IDAT", band.deflated.data);
}

} // namespace

std::optional<QByteArray> encodePng(const QImage& source, const EncodeSettings& settings)
{
    if (source.isNull()) {
        return std::nullopt;
    }
    try {
        const QImage image = withoutColourTable(source);
        if (image.isNull()) {
            return std::nullopt;
        }
        const PixelLayout layout = choosePixelLayout(image, settings.pool);
        const qsizetype rowBytes = qsizetype(image.width()) * layout.bytesPerPixel;
        std::vector<Band> bands = splitIntoBands(image.height(), rowBytes, settings.bandBytes);
        const int bandCount = int(bands.size());
        std::atomic<bool> failed{false};
        CoreSpread spread(std::min(bandCount, QThread::idealThreadCount()));
        parallelFor(
            bandCount,
            [&](int i) {
                spread.join();
                try {
                    encodeBand(image, layout, bands[i], i + 1 == bandCount, settings);
                } catch (const std::bad_alloc&) {
                    qCWarning(lcFoundation) << "PNG band" << i << "not encoded for lack of memory";
                }
                if (!bands[i].deflated.ok) {
                    failed = true;
                }
            },
            settings.pool);
        if (failed) {
            return std::nullopt;
        }

        uLong adler = 1;
        for (const Band& band : bands) {
            adler = adler32_combine64(adler, band.deflated.adler, band.deflated.inputLength);
        }
        uchar trailer[4];
        qToBigEndian(quint32(adler), trailer);
        Band& lastBand = bands.back();
        lastBand.deflated.data.append(reinterpret_cast<const char*>(trailer), 4);
        lastBand.crc = crc32_gzip_refl(lastBand.crc, trailer, 4);

        // Each band's chunk has its place in the file once every size is known; the bands are
        // copied there in parallel, so the megabytes of a new buffer are written (and their
        // pages faulted in) by every thread rather than by one after all the deflating.
        const QByteArray ihdr = headerData(image, layout);
        std::vector<qsizetype> at(bands.size());
        qsizetype total = 8 + kChunkFrame + ihdr.size();
        for (size_t i = 0; i < bands.size(); ++i) {
            at[i] = total;
            total += kChunkFrame + bands[i].deflated.data.size();
        }
        QByteArray png(total + kChunkFrame, Qt::Uninitialized);
        char* const out = png.data();
        std::memcpy(out, kSignature, 8);
        writeChunk(out + 8, "IHDR", ihdr);
        parallelFor(
            bandCount,
            [&](int i) {
                spread.join();
                writeChunk(out + at[i], "IDAT", bands[i].deflated.data, bands[i].crc);
            },
            settings.pool);
        writeChunk(out + total, "IEND", QByteArray());
        return png;
    } catch (const std::bad_alloc&) {
        qCWarning(lcFoundation) << "PNG not encoded for lack of memory:" << source.size();
        return std::nullopt;
    }
}

} // namespace vq::foundation::png
