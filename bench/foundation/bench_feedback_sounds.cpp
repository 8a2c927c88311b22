// The first play of a feedback event renders its sound on the main thread: how long that takes.
#include "foundation/AcousticBank.h"

#include <benchmark/benchmark.h>

namespace {

void renderSound(benchmark::State& state)
{
    const auto event = vq::foundation::allFeedbackEvents[static_cast<size_t>(state.range(0))];
    const vq::foundation::AcousticBank::Recipe& recipe = vq::foundation::AcousticBank::recipe(event);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vq::foundation::AcousticBank::render(recipe));
    }
}
// adjust (the shortest), capture, recordStart (the longest, two pulses).
BENCHMARK(renderSound)->Arg(13)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
