// Box detection and magnetic snapping on synthetic interface screenshots: the overlay asks for
// one detection and one snap per pointer move, so each must stay well under a frame.
//
// Each benchmark visits the same 200 pointer positions; per position it keeps the fastest of
// its repetitions (the cost of the work, not of the scheduler) and reports the median and the
// worst position in microseconds.

#include "InterfaceScreen.h"

#include "inspection/RulerBoxDetector.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <random>

namespace {

using vq::bench::InterfaceScreen;
using vq::inspection::RulerBoxDetector;

constexpr int kPositions = 200;

struct Fixture {
    InterfaceScreen screen;
    RulerBoxDetector detector;
    std::vector<QPointF> positions;
};

const Fixture& fixture(int width, int height)
{
    static std::map<std::pair<int, int>, Fixture> cache;
    auto found = cache.find({width, height});
    if (found == cache.end()) {
        InterfaceScreen screen = vq::bench::makeInterfaceScreen(width, height);
        RulerBoxDetector detector = *RulerBoxDetector::create(screen.image, QSizeF(width, height));
        std::mt19937 random(7);
        std::vector<QPointF> positions;
        for (int i = 0; i < kPositions; ++i) {
            positions.emplace_back(std::uniform_real_distribution<double>(0, width)(random),
                                   std::uniform_real_distribution<double>(0, height)(random));
        }
        found = cache
                    .emplace(std::pair{width, height},
                             Fixture{std::move(screen), std::move(detector), std::move(positions)})
                    .first;
    }
    return found->second;
}

// The frame of the front-most window under the point: the overlay's search rectangle.
std::optional<QRectF> windowUnder(const Fixture& f, QPointF point)
{
    for (const QRectF& frame : f.screen.windows) {
        if (frame.contains(point)) {
            return frame;
        }
    }
    return std::nullopt;
}

void runPerPosition(benchmark::State& state, const Fixture& f, const std::function<bool(QPointF)>& work)
{
    std::vector<double> fastest(f.positions.size(), 1e300);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (std::size_t i = 0; i < f.positions.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            const bool result = work(f.positions[i]);
            const auto end = std::chrono::steady_clock::now();
            fastest[i] = std::min(fastest[i], std::chrono::duration<double, std::micro>(end - start).count());
            found += result ? 1 : 0;
        }
    }
    std::vector<double> sorted = fastest;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_us"] = sorted[sorted.size() / 2];
    state.counters["p90_us"] = sorted[sorted.size() * 9 / 10];
    state.counters["worst_us"] = sorted.back();
    state.counters["found"] = found;
}

void BM_Detect(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)), int(state.range(1)));
    runPerPosition(state, f, [&](QPointF p) { return f.detector.detect(p, windowUnder(f, p)).has_value(); });
}

void BM_DetectWholeScreen(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)), int(state.range(1)));
    runPerPosition(state, f, [&](QPointF p) { return f.detector.detect(p).has_value(); });
}

void BM_SearchBoxCandidates(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)), int(state.range(1)));
    const int maxX = f.detector.width() - 1;
    const int maxY = f.detector.height() - 1;
    runPerPosition(state, f, [&](QPointF p) {
        return f.detector.searchBoxCandidates(int(p.x()), int(p.y()), 0, maxX, 0, maxY).has_value();
    });
}

void BM_SnapPoint(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)), int(state.range(1)));
    const QRectF bounds(0, 0, f.detector.width(), f.detector.height());
    runPerPosition(state, f, [&](QPointF p) {
        const vq::inspection::PointSnap snap = f.detector.snapPoint(f.screen.windows, bounds, p, 6.5);
        return snap.guideX || snap.guideY;
    });
}

void BM_CreateDetector(benchmark::State& state)
{
    // range(2) is the backing scale of the grab in percent; the copy averages the area of each
    // point (whole multiples in integers, other scales by shares of partly covered pixels).
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const double scale = state.range(2) / 100.0;
    const QImage grab =
        vq::bench::makeInterfaceScreen(int(std::lround(width * scale)), int(std::lround(height * scale))).image;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RulerBoxDetector::create(grab, QSizeF(width, height)));
    }
}

void screens(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

BENCHMARK(BM_Detect)->Apply(screens);
BENCHMARK(BM_DetectWholeScreen)->Apply(screens);
BENCHMARK(BM_SearchBoxCandidates)->Apply(screens);
BENCHMARK(BM_SnapPoint)->Apply(screens);
BENCHMARK(BM_CreateDetector)
    ->Args({1920, 1080, 100})
    ->Args({1920, 1080, 200})
    ->Args({1536, 864, 125})
    ->Args({3840, 2160, 100})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Drawing the synthetic screens needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
