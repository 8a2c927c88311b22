// The matcher runs between scroll steps, in the shortest settle wait of 115 ms; composing runs
// once at the end of a capture. Frames are synthetic pages of text, pictures and lists.
#include "SyntheticPage.h"

#include "foundation/RGBABitmap.h"
#include "scroll/ScrollMatcher.h"
#include "scroll/ScrollingSession.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

namespace {

using vq::test::PageBuilder;
using vq::test::ScrollView;

struct FramePair {
    QImage previous;
    QImage next;
    int moved;
};

// Two frames of a window of the given size, the second scrolled by a third of the height.
const FramePair& framePair(int width, int height)
{
    static std::map<std::pair<int, int>, FramePair> pairs;
    auto found = pairs.find({width, height});
    if (found == pairs.end()) {
        const ScrollView view{
            PageBuilder(width, 77).text(height / 40).picture(height / 2).list(height / 60).text(height / 30).build(),
            vq::test::fixedBar(width, height / 18, true, 78),
            {},
            height};
        const int moved = height / 3;
        found = pairs
                    .emplace(std::pair{width, height},
                             FramePair{view.frame(height / 4), view.frame(height / 4 + moved), moved})
                    .first;
    }
    return found->second;
}

// The reference: every offset from 4 rows up, each compared over its whole overlap at full
// resolution, every byte of every pixel.
int bruteForceOffset(const QImage& previous, const QImage& next)
{
    const int height = previous.height();
    const int rowBytes = previous.width() * 4;
    int bestOffset = 0;
    double bestMean = std::numeric_limits<double>::infinity();
    for (int offset = 4; offset <= height - 16; ++offset) {
        std::uint64_t total = 0;
        for (int row = 0; row + offset < height; ++row) {
            const uchar* a = previous.constScanLine(row + offset);
            const uchar* b = next.constScanLine(row);
            std::uint32_t rowTotal = 0;
            for (int i = 0; i < rowBytes; ++i) {
                rowTotal += std::uint32_t(std::abs(int(a[i]) - int(b[i])));
            }
            total += rowTotal;
        }
        const double mean = double(total) / (double(height - offset) * rowBytes);
        if (mean < bestMean) {
            bestMean = mean;
            bestOffset = offset;
        }
    }
    return bestOffset;
}

void BM_FindScrollMatch(benchmark::State& state)
{
    const FramePair& pair = framePair(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const auto match = vq::scroll::findScrollMatch(pair.previous, pair.next);
        if (!match || match->offset != pair.moved) {
            state.SkipWithError("the matcher missed the offset");
            break;
        }
        benchmark::DoNotOptimize(match);
    }
}
BENCHMARK(BM_FindScrollMatch)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_BruteForceRowSearch(benchmark::State& state)
{
    const FramePair& pair = framePair(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const int offset = bruteForceOffset(pair.previous, pair.next);
        if (offset != pair.moved) {
            state.SkipWithError("the reference missed the offset");
            break;
        }
        benchmark::DoNotOptimize(offset);
    }
}
BENCHMARK(BM_BruteForceRowSearch)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->Iterations(1);

// The 40 frames of a 1920-wide capture (as a grab delivers them), each adding 300 rows with the
// join 40 rows up and a 64-row tool bar at the bottom.
const std::vector<QImage>& fortyFrames()
{
    static const std::vector<QImage> frames = [] {
        std::vector<QImage> made;
        for (int i = 0; i < 40; ++i) {
            QImage frame(1920, 1080, QImage::Format_RGB32);
            frame.fill(qRgb(i * 5, 255 - i * 5, 128));
            made.push_back(frame);
        }
        return made;
    }();
    return frames;
}

vq::scroll::Session fortyStrips()
{
    const std::vector<QImage>& frames = fortyFrames();
    vq::scroll::Session store(frames.front(), 32'000);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        store.append(frames[i], vq::scroll::ScrollMatch{300, 0, 64, 0.0, 40});
    }
    return store;
}

void BM_ComposeFortyStrips(benchmark::State& state)
{
    const vq::scroll::Session store = fortyStrips();
    qsizetype held = 0;
    for (const QImage& strip : store.strips()) {
        held += strip.sizeInBytes();
    }
    qsizetype composedBytes = 0;
    for (auto _ : state) {
        const QImage image = store.compose();
        composedBytes = image.sizeInBytes();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows"] = store.bodyHeight() + store.currentFooterHeight();
    state.counters["held/composed"] = double(held) / double(composedBytes);
}
BENCHMARK(BM_ComposeFortyStrips)->Unit(benchmark::kMillisecond);

// The delivery's compose: into an uncleared bitmap, each strip let go once copied.
void BM_TakeComposedFortyStrips(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        vq::scroll::Session store = fortyStrips();
        state.ResumeTiming();
        const QImage image = store.takeComposed();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_TakeComposedFortyStrips)->Unit(benchmark::kMillisecond);

// The floor under compose: making (and so first touching) a bitmap of the same size.
void BM_FreshBitmapOfTheComposedSize(benchmark::State& state)
{
    const vq::scroll::Session store = fortyStrips();
    for (auto _ : state) {
        const QImage image =
            vq::foundation::makeRGBABitmapContext(store.width(), store.bodyHeight() + store.currentFooterHeight());
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FreshBitmapOfTheComposedSize)->Unit(benchmark::kMillisecond);

void BM_AppendFortyFrames(benchmark::State& state)
{
    fortyFrames();
    for (auto _ : state) {
        benchmark::DoNotOptimize(fortyStrips().bodyHeight());
    }
}
BENCHMARK(BM_AppendFortyFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
