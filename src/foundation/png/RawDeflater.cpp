/*
 * Creates the deflate engine a caller asks for, handing it over only if it started, and grows the
 * output buffer that compressed bytes are written into.
 */
#include "foundation/png/RawDeflater.h"

#include "foundation/png/IsalDeflater.h"
#include "foundation/png/ZlibDeflater.h"

#include <algorithm>

namespace vq::foundation::png {

std::unique_ptr<RawDeflater> RawDeflater::make(DeflateEngine engine, int level, int strategy)
{
    std::unique_ptr<RawDeflater> deflater;
    if (engine == DeflateEngine::isal) {
        auto isal = std::make_unique<IsalDeflater>(level);
        if (isal->ok()) {
            deflater = std::move(isal);
        }
    } else {
        auto zlib = std::make_unique<ZlibDeflater>(level, strategy);
        if (zlib->ok()) {
            deflater = std::move(zlib);
        }
    }
    return deflater;
}

void ensureOutputRoom(QByteArray& out, qsizetype used)
{
    if (out.size() - used < 64) {
        // An empty buffer starts at 4096 bytes; at 4096 bytes with 4040 used, the 56 left are too
        // few and it doubles to 8192.
        out.resize(std::max<qsizetype>(out.size() * 2, 4096));
    }
}

} // namespace vq::foundation::png
