#include "platform/UniversalAmbiguities.h"

#include <atomic>

namespace vq::platform {

namespace {

std::atomic<qsizetype> lookAlikeTablesSkipped{0};

} // namespace

qsizetype universalAmbiguityTablesSkipped()
{
    return lookAlikeTablesSkipped.load(std::memory_order_relaxed);
}

} // namespace vq::platform

// Tesseract 5 loads a built-in table of look-alike characters for every language of every engine,
// in LSTM-only mode too, where nothing reads it; no setting skips it, and sorting it into lists is
// two thirds of making an engine (190 ms of CPU for chi_sim+chi_tra+eng, 65 without), which a
// fresh editor's first read waits for. The library calls its own function through its procedure
// linkage table, so a function of the same name that the program exports takes its place
// (src/platform/CMakeLists.txt exports this one). The engines still make the empty table the
// loading would fill; every line read, the program's and the command line tool's on the same
// images, came out the same with and without it. Should a library change the function's
// signature, its own loading runs again and the count stays 0.
namespace tesseract {

class UNICHARSET;

// The library's class as far as this one member goes; its header is not installed.
class UnicharAmbigs {
public:
    void LoadUniversal(const UNICHARSET& encoderSet, UNICHARSET* unicharset);
};

__attribute__((visibility("default"))) void UnicharAmbigs::LoadUniversal(const UNICHARSET&, UNICHARSET*)
{
    vq::platform::lookAlikeTablesSkipped.fetch_add(1, std::memory_order_relaxed);
}

} // namespace tesseract
