#pragma once

#include "foundation/png/EncodeSettings.h"

#include <QByteArray>

namespace vq::png {

// One horizontal band of the image, filtered and deflated on its own. Bands are raw deflate data
// ending on a byte boundary (the last one with the final block), so laid end to end they make one
// deflate stream; the zlib header and the Adler-32 around them are the caller's.
struct DeflatedBand {
    QByteArray data;       // raw deflate bytes
    quint32 adler = 1;     // Adler-32 of the band's filtered bytes
    qsizetype inputLength = 0;  // how many filtered bytes that was
    bool ok = false;
};

// Filters rowCount rows of rowBytes bytes each (row i at rows + i * stride) and deflates them.
// previous is the image row above the band, or nullptr for the top band.
DeflatedBand deflateBand(const uchar* rows, qsizetype stride, int rowCount, qsizetype rowBytes,
                         int bytesPerPixel, const uchar* previous, bool last, const EncodeSettings& settings);

} // namespace vq::png
