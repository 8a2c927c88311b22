#pragma once

#include "foundation/png/EncodeSettings.h"

#include <QByteArray>
#include <QImage>

#include <functional>

namespace vq::foundation::png {

// One horizontal band of the image, filtered and deflated on its own. Bands are raw deflate data
// ending on a byte boundary (the last one with the final block), so laid end to end they make one
// deflate stream; the zlib header and the Adler-32 around them are the caller's.
struct DeflatedBand {
    QByteArray data; // raw deflate bytes
    quint32 adler = 1; // Adler-32 of the band's filtered bytes
    qsizetype inputLength = 0; // how many filtered bytes that was
    bool ok = false;
};

// Image rows [first, first + count) as PNG rows (rowBytes bytes each, from constScanLine), or a
// null image when they cannot be had. The rows need to stay valid only until the next call.
using RowSource = std::function<QImage(int first, int count)>;

// Filters the image rows [first, first + count) and deflates them. last marks the bottom band.
DeflatedBand deflateBand(const RowSource& rows, int first, int count, qsizetype rowBytes, int bytesPerPixel, bool last,
                         const EncodeSettings& settings);

} // namespace vq::foundation::png
