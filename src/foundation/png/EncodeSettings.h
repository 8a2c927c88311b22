#pragma once

#include "foundation/png/RowFilter.h"

#include <QtGlobal>

namespace vq::png {

// The knobs of the encoder. The defaults are what the program uses (bench/foundation shows the
// others): captures are encoded on every shot, so speed comes first. The Up filter at zlib level 1
// was the fastest on interface and photo pictures alike; per-row adaptive filters saved at most 4 %
// for up to twice the time, level 3 saved 11 % on interfaces but doubled the time on photos, and
// run-length matching alone made files a third larger. Bands of 256 KiB cost under 0.5 % in size
// against one band and keep every core busy.
struct EncodeSettings {
    FilterRule filter = FilterRule::Up;
    int level = 1;                     // zlib level
    int strategy = 0;                  // zlib strategy (Z_DEFAULT_STRATEGY)
    qsizetype bandBytes = 256 * 1024;  // raw bytes per independently deflated band
};

} // namespace vq::png
