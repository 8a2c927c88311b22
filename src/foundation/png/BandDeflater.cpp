#include "foundation/png/BandDeflater.h"

#include "foundation/png/RawDeflater.h"
#include "foundation/png/RowFilter.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vq::foundation::png {

namespace {

// What a thread keeps between the bands it deflates: the deflater's working memory (some 170 KiB
// with ISA-L), the filter, the filtered rows and the deflated bytes until they are copied out.
// Made anew for every band they were fresh zeroed memory from the heap that all the program's
// threads share, each band's allocations waiting for the others'.
struct BandScratch {
    DeflateEngine engine = DeflateEngine::isal;
    int level = -1;
    int strategy = 0;
    std::unique_ptr<RawDeflater> deflater;
    std::vector<uchar> filtered;
    std::vector<uchar> above; // the row above the rows being filtered
    std::unique_ptr<RowFilter> filter;
    FilterRule filterRule = FilterRule::None;
    qsizetype filterRowBytes = -1;
    int filterBytesPerPixel = 0;
    QByteArray output;
};

RowFilter& filterFor(BandScratch& scratch, FilterRule rule, qsizetype rowBytes, int bytesPerPixel)
{
    if (!scratch.filter || scratch.filterRule != rule || scratch.filterRowBytes != rowBytes
        || scratch.filterBytesPerPixel != bytesPerPixel) {
        scratch.filter = std::make_unique<RowFilter>(rule, rowBytes, bytesPerPixel);
        scratch.filterRule = rule;
        scratch.filterRowBytes = rowBytes;
        scratch.filterBytesPerPixel = bytesPerPixel;
    }
    return *scratch.filter;
}

RawDeflater* deflaterFor(BandScratch& scratch, const EncodeSettings& settings)
{
    if (scratch.deflater && scratch.engine == settings.engine && scratch.level == settings.level
        && scratch.strategy == settings.strategy && scratch.deflater->restart()) {
        return scratch.deflater.get();
    }
    scratch.deflater.reset();
    scratch.deflater = RawDeflater::make(settings.engine, settings.level, settings.strategy);
    scratch.engine = settings.engine;
    scratch.level = settings.level;
    scratch.strategy = settings.strategy;
    return scratch.deflater.get();
}

} // namespace

DeflatedBand deflateBand(const RowSource& rows, int first, int count, qsizetype rowBytes, int bytesPerPixel, bool last,
                         const EncodeSettings& settings)
{
    DeflatedBand band;
    thread_local BandScratch scratch;
    RawDeflater* const deflater = deflaterFor(scratch, settings);
    if (!deflater) {
        return band;
    }
    // Rows are fetched, filtered and handed to the deflater a few at a time: the small buffers
    // stay in cache and are reused, where band-sized ones would be fresh memory for every band.
    const qsizetype filteredRow = rowBytes + 1;
    const int rowsPerGroup = int(std::clamp<qsizetype>(32 * 1024 / filteredRow, 1, count));
    std::vector<uchar>& filtered = scratch.filtered;
    filtered.resize(rowsPerGroup * filteredRow);
    RowFilter& filter = filterFor(scratch, settings.filter, rowBytes, bytesPerPixel);
    QByteArray& output = scratch.output;
    if (output.size() < std::max<qsizetype>(4096, count * rowBytes / 4)) {
        output.resize(std::max<qsizetype>(4096, count * rowBytes / 4));
    }
    qsizetype used = 0;
    // Up, Average and Paeth read the row above, which for the band's first row lies in the band
    // above; it is copied, since the rows fetched next may take the place of those before.
    std::vector<uchar>& above = scratch.above;
    const uchar* previous = nullptr;
    if (first > 0) {
        const QImage row = rows(first - 1, 1);
        if (row.isNull()) {
            return band;
        }
        above.assign(row.constScanLine(0), row.constScanLine(0) + rowBytes);
        previous = above.data();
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
        above.assign(group.constScanLine(n - 1), group.constScanLine(n - 1) + rowBytes);
        previous = above.data();
        const qsizetype length = n * filteredRow;
        band.adler = isal_adler32(band.adler, filtered.data(), uint64_t(length));
        const DeflateFlush flush = y + n < count ? DeflateFlush::none
            : last                               ? DeflateFlush::finish
                                                 : DeflateFlush::sync;
        if (!deflater->feed(filtered.data(), length, flush, output, used)) {
            return band;
        }
    }
    band.data = QByteArray(output.constData(), used);
    band.inputLength = count * filteredRow;
    band.ok = true;
    return band;
}

} // namespace vq::foundation::png
