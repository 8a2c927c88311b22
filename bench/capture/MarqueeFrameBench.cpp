// One frame of the full-screen marquee at 1920 x 1080 once the wash has faded, on the main
// thread: the direct drawing (BM_MarqueeFrameDirect) beside the frame from the kept layers
// (BM_MarqueeFrameLayers), over the whole panel (band 0), over the edge band only (1: a panel
// without a compositor, and any panel's first frame) and over the region a turn step repaints
// (2, layers only). Counters: cpu_ms, the calling thread's CPU time per frame; the wall time
// includes the waits for Qt's helper threads and the surface's clearing.
#include "capture/FlashPanelWidget.h"
#include "capture/MarqueeLayers.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace vq;
using vq::bench::threadCpuMs;

namespace {

QRegion regionFor(int band, const QSize& size)
{
    if (band == 2) {
        capture::MarqueeLayers layers;
        layers.prepare(size);
        return layers.turningRegion();
    }
    return band ? capture::FlashPanelWidget::edgeBand(capture::FlashPanel::Kind::marquee, size)
                : QRegion(QRect(QPoint(0, 0), size));
}

template <typename Paint>
void runFrames(benchmark::State& state, Paint paint)
{
    const QSize size(1920, 1080);
    const QRegion region = regionFor(int(state.range(0)), size);
    QImage surface(size, QImage::Format_ARGB32_Premultiplied);
    double cpu = 0;
    int frame = 0;
    for (auto _ : state) {
        surface.fill(Qt::transparent);
        const double elapsed = 0.2 + 0.01 * (frame++ % 40); // the ring turning, after the wash
        const double before = threadCpuMs();
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, region, size, elapsed);
        painter.end();
        cpu += threadCpuMs() - before;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu / double(state.iterations()));
}

void BM_MarqueeFrameDirect(benchmark::State& state)
{
    runFrames(state, [](QPainter& painter, const QRegion& region, const QSize& size, double elapsed) {
        painter.setClipRegion(region);
        capture::FlashPanelWidget::paintContent(painter, capture::FlashPanel::Kind::marquee, QSizeF(size), elapsed,
                                                true);
    });
}

void BM_MarqueeFrameLayers(benchmark::State& state)
{
    capture::MarqueeLayers layers;
    runFrames(state, [&layers](QPainter& painter, const QRegion& region, const QSize& size, double elapsed) {
        layers.paint(painter, region, size, elapsed, true);
    });
}

} // namespace

BENCHMARK(BM_MarqueeFrameDirect)->ArgName("band")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MarqueeFrameLayers)->ArgName("band")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
