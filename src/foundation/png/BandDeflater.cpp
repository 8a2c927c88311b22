#include "foundation/png/BandDeflater.h"

#include "foundation/png/RawDeflater.h"
#include "foundation/png/RowFilter.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <vector>

namespace vq::foundation::png {

DeflatedBand deflateBand(const RowSource& rows, int first, int count, qsizetype rowBytes, int bytesPerPixel, bool last,
                         const EncodeSettings& settings)
{
    DeflatedBand band;
    const std::unique_ptr<RawDeflater> deflater = RawDeflater::make(settings.engine, settings.level, settings.strategy);
    if (!deflater) {
        return band;
    }
    // Rows are fetched, filtered and handed to the deflater a few at a time: the small buffers
    // stay in cache and are reused, where band-sized ones would be fresh memory for every band.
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
        band.adler = isal_adler32(band.adler, filtered.data(), uint64_t(length));
        const DeflateFlush flush = y + n < count ? DeflateFlush::none
            : last                               ? DeflateFlush::finish
                                                 : DeflateFlush::sync;
        if (!deflater->feed(filtered.data(), length, flush, band.data, used)) {
            return band;
        }
    }
    band.data.truncate(used);
    band.inputLength = count * filteredRow;
    band.ok = true;
    return band;
}

} // namespace vq::foundation::png
