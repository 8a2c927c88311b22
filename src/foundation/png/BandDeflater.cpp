#include "foundation/png/BandDeflater.h"

#include "foundation/png/RowFilter.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace vq::png {

namespace {

// Owns a raw deflate stream (no zlib header or trailer).
class RawDeflater {
public:
    RawDeflater(int level, int strategy) { m_ok = deflateInit2(&m_stream, level, Z_DEFLATED, -15, 8, strategy) == Z_OK; }
    ~RawDeflater()
    {
        if (m_ok) {
            deflateEnd(&m_stream);
        }
    }
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    bool ok() const { return m_ok; }

    // Compresses input into out, growing it as needed; flush is Z_NO_FLUSH, Z_SYNC_FLUSH or Z_FINISH.
    bool feed(const uchar* input, qsizetype length, int flush, QByteArray& out, qsizetype& used)
    {
        m_stream.next_in = const_cast<Bytef*>(input);
        m_stream.avail_in = uInt(length);
        for (;;) {
            if (out.size() - used < 64) {
                out.resize(std::max<qsizetype>(out.size() * 2, 4096));
            }
            m_stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            m_stream.avail_out = uInt(std::min<qsizetype>(out.size() - used, 1 << 30));
            const uInt before = m_stream.avail_out;
            const int result = deflate(&m_stream, flush);
            used += before - m_stream.avail_out;
            if (result == Z_STREAM_ERROR) {
                return false;
            }
            if (flush == Z_FINISH ? result == Z_STREAM_END : m_stream.avail_in == 0 && m_stream.avail_out > 0) {
                return true;
            }
            // Z_BUF_ERROR only means no progress was possible without room: grow and go on.
        }
    }

private:
    z_stream m_stream{};
    bool m_ok = false;
};

} // namespace

DeflatedBand deflateBand(const RowSource& rows, int first, int count, qsizetype rowBytes, int bytesPerPixel,
                         bool last, const EncodeSettings& settings)
{
    DeflatedBand band;
    RawDeflater deflater(settings.level, settings.strategy);
    if (!deflater.ok()) {
        return band;
    }
    // Rows are fetched, filtered and handed to zlib a few at a time: the small buffers stay in
    // cache and are reused, where band-sized ones would be fresh memory for every band.
    const qsizetype filteredRow = rowBytes + 1;
    const int rowsPerGroup = int(std::clamp<qsizetype>(32 * 1024 / filteredRow, 1, count));
    std::vector<uchar> filtered(rowsPerGroup * filteredRow);
    RowFilter filter(settings.filter, rowBytes, bytesPerPixel);
    band.data.resize(std::max<qsizetype>(4096, count * rowBytes / 4));
    qsizetype used = 0;
    // Up, Average and Paeth read the row above, which for the band's first row lies in the band
    // above; the group held here keeps that row alive.
    QImage above = first > 0 ? rows(first - 1, 1) : QImage();
    const uchar* previous = above.isNull() ? nullptr : above.constScanLine(0);
    if (first > 0 && !previous) {
        return band;
    }
    for (int y = 0; y < count; y += rowsPerGroup) {
        const int n = std::min(rowsPerGroup, count - y);
        const QImage group = rows(first + y, n);
        if (group.isNull()) {
            return band;
        }
        for (int i = 0; i < n; ++i) {
            filter.filter(group.constScanLine(i), i == 0 ? previous : group.constScanLine(i - 1),
                          filtered.data() + i * filteredRow);
        }
        above = group;
        previous = above.constScanLine(n - 1);
        const qsizetype length = n * filteredRow;
        band.adler = adler32_z(band.adler, filtered.data(), length);
        const int flush = y + n < count ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        if (!deflater.feed(filtered.data(), length, flush, band.data, used)) {
            return band;
        }
    }
    band.data.truncate(used);
    band.inputLength = count * filteredRow;
    band.ok = true;
    return band;
}

} // namespace vq::png
