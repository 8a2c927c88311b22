// The screen colour picker over a 3840 x 2160 still: a pointer move until the picker is painted
// again, the colour and neighbourhood read, the loupe moved and the still repainted where the
// loupe was and is now. The counters p50 and p95 are per-move wall times in ms; cpu_ the same in
// the thread's CPU time, which a loaded machine disturbs far less.
#include "BenchTiming.h"
#include "capture/colorpick/ScreenColorView.h"
#include "inspection/ColorLoupe.h"

#include <QApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

using namespace vq;

namespace {

QImage still(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
        }
    }
    return image;
}

using bench::PaintCounter;
using bench::reportPercentiles;
using bench::threadCpuMs;

void BM_LoupePointerMoveRepaint(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const QImage picture = still(width, height);
    auto sampler = std::make_shared<const inspection::PixelSampler>(inspection::PixelSampler::fromImage(picture));
    capture::ScreenColorView view(sampler, picture, QSizeF(width, height));
    view.show(); // on the offscreen platform: the widget paints into its own backing store
    QCoreApplication::processEvents();
    PaintCounter counter;
    view.loupe()->installEventFilter(&counter);
    int step = 0;
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        // Short steps across the whole screen, as a hand moves the pointer.
        const QPointF p((step * 13) % width + 0.5, (step * 7) % height + 0.5);
        ++step;
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = threadCpuMs();
        view.updateLoupe(p);
        QCoreApplication::sendPostedEvents(&view, QEvent::UpdateRequest);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        cpu.push_back(threadCpuMs() - cpuBegin);
    }
    reportPercentiles(state, ms);
    reportPercentiles(state, cpu, "cpu_");
    state.counters["loupe_paints_per_move"] = double(counter.paints) / double(std::max<size_t>(ms.size(), 1));
}

} // namespace

BENCHMARK(BM_LoupePointerMoveRepaint)->Args({3840, 2160})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vorquell.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
