#pragma once

#include "foundation/png/RowFilter.h"

#include <QtGlobal>

namespace vq::png {

// The knobs of the encoder. The defaults are what the program uses; other values exist so the
// benchmarks can show why these were chosen.
struct EncodeSettings {
    FilterRule filter = FilterRule::UpOrSubOrPaeth;
    int level = 1;           // zlib level
    int strategy = 0;        // zlib strategy (Z_DEFAULT_STRATEGY)
    qsizetype bandBytes = 256 * 1024;  // raw bytes per independently deflated band
};

} // namespace vq::png
