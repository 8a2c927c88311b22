#pragma once

#include "foundation/png/RawDeflater.h"
#include "foundation/png/RowFilter.h"

#include <QtGlobal>

class QThreadPool;

namespace vq::foundation::png {

// The knobs of the encoder. The defaults are what the program uses (bench/foundation shows the
// others): captures are encoded on every shot, so speed comes first. The Up filter at level 1
// was the fastest on interface and photo pictures alike; per-row adaptive filters saved at most 4 %
// for up to twice the time, zlib's level 3 saved 11 % on interfaces but doubled the time on photos,
// and run-length matching alone made files a third larger. ISA-L's level 1 deflated a busy frame
// three to four times as fast as zlib's and 8 % smaller. Bands of 256 KiB cost under 0.5 % in size
// against one band and keep every core busy.
struct EncodeSettings {
    FilterRule filter = FilterRule::Up;
    DeflateEngine engine = DeflateEngine::isal;
    int level = 1; // the engine's level (ISA-L: 0 to 3, zlib: 0 to 9)
    int strategy = 0; // zlib's strategy (Z_DEFAULT_STRATEGY); ISA-L has none
    qsizetype bandBytes = 256 * 1024; // raw bytes per independently deflated band
    // Where the bands are deflated besides the calling thread; null: the global pool.
    QThreadPool* pool = nullptr;
};

} // namespace vq::foundation::png
