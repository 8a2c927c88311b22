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

DeflatedBand deflateBand(const uchar* rows, qsizetype stride, int rowCount, qsizetype rowBytes,
                         int bytesPerPixel, const uchar* previous, bool last, const EncodeSettings& settings)
{
    DeflatedBand band;
    RawDeflater deflater(settings.level, settings.strategy);
    if (!deflater.ok()) {
        return band;
    }
    // Filtered rows are handed to zlib a few at a time, so they are still in cache when read.
    const qsizetype filteredRow = rowBytes + 1;
    const int rowsPerChunk = int(std::clamp<qsizetype>(32 * 1024 / filteredRow, 1, rowCount));
    std::vector<uchar> chunk(rowsPerChunk * filteredRow);
    RowFilter filter(settings.filter, rowBytes, bytesPerPixel);
    band.data.resize(std::max<qsizetype>(4096, rowCount * rowBytes / 4));
    qsizetype used = 0;
    for (int y = 0; y < rowCount; y += rowsPerChunk) {
        const int n = std::min(rowsPerChunk, rowCount - y);
        for (int i = 0; i < n; ++i) {
            const uchar* row = rows + (y + i) * stride;
            filter.filter(row, y + i == 0 ? previous : row - stride, chunk.data() + i * filteredRow);
        }
        const qsizetype length = n * filteredRow;
        band.adler = adler32_z(band.adler, chunk.data(), length);
        const bool end = y + n == rowCount;
        const int flush = !end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        if (!deflater.feed(chunk.data(), length, flush, band.data, used)) {
            return band;
        }
    }
    band.data.truncate(used);
    band.inputLength = rowCount * filteredRow;
    band.ok = true;
    return band;
}

} // namespace vq::png
