// A pointer move over a 3840 x 2160 overlay in window mode with box detection (Alt held), until
// the overlay is painted again: the model's hover, box search and layout, then the widget's own
// repaint of what changed (BM_PointerMoveRepaint), beside a paint of the whole display for
// comparison (BM_PointerMoveFullPaint). The counters p50 and p95 are per-move wall times in ms;
// cpu_ the same in the thread's CPU time, detect_cpu_ the model's part of a move (hover, box
// search, layout) and paint_cpu_ the paint of the moves that repainted.
#include "BenchTiming.h"
#include "InterfaceScreen.h"
#include "capture/selection/SelectionView.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

using namespace vq;

namespace {

struct Fixture {
    bench::InterfaceScreen screen;
    std::unique_ptr<capture::SelectionView> view;
    QPointF start;

    Fixture(int width, int height) : screen(bench::makeInterfaceScreen(width, height))
    {
        QList<capture::TargetWindow> windows;
        quint32 id = 1;
        for (const QRectF& frame : screen.windows) {
            capture::TargetWindow window;
            window.windowID = id++;
            window.appName = QStringLiteral("App");
            window.frame = frame;
            windows.append(window);
        }
        auto model =
            std::make_unique<capture::SelectionModel>(screen.image, false, windows, true, QSizeF(width, height), 1.0);
        model->setSnapTick([] {});
        model->setRecordingMode(true);
        view = std::make_unique<capture::SelectionView>(std::move(model));
        capture::SelectionModel& m = view->model();
        m.flagsChanged({false, true, false}, std::nullopt);
        start = screen.windows.isEmpty() ? QPointF(width / 2.0, height / 2.0) : screen.windows[0].center();
        m.setWindowCaptureMode(true, start);
    }

    // Moves across the front window in 7-point steps, so the box under the pointer changes.
    void move(int step)
    {
        const QPointF p = start + QPointF((step % 60) * 7.0 - 210, (step / 60 % 20) * 7.0 - 70);
        view->model().mouseMoved(p, {false, true, false});
    }
};

using bench::PaintCounter;
using bench::reportPercentiles;
using bench::threadCpuMs;

void BM_PointerMoveRepaint(benchmark::State& state)
{
    Fixture f(int(state.range(0)), int(state.range(1)));
    f.view->show(); // on the offscreen platform: the widget paints into its own backing store
    QCoreApplication::processEvents();
    PaintCounter counter;
    f.view->installEventFilter(&counter);
    int step = 0;
    // Every move; the moves that changed the picture; of those, the paint alone. Wall time, and
    // this thread's CPU time, which a loaded machine disturbs far less.
    std::vector<double> ms, painted, paintOnly, cpu, paintedCpu, moveCpu, paintCpu;
    for (auto _ : state) {
        const int before = counter.paints;
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = threadCpuMs();
        f.move(step++);
        const auto moved = std::chrono::steady_clock::now();
        const double cpuMoved = threadCpuMs();
        QCoreApplication::sendPostedEvents(f.view.get(), QEvent::UpdateRequest);
        const auto end = std::chrono::steady_clock::now();
        const double cpuEnd = threadCpuMs();
        ms.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        cpu.push_back(cpuEnd - cpuBegin);
        moveCpu.push_back(cpuMoved - cpuBegin);
        if (counter.paints != before) {
            painted.push_back(ms.back());
            paintedCpu.push_back(cpu.back());
            paintOnly.push_back(std::chrono::duration<double, std::milli>(end - moved).count());
            paintCpu.push_back(cpuEnd - cpuMoved);
        }
    }
    reportPercentiles(state, ms);
    reportPercentiles(state, painted, "repainted_");
    reportPercentiles(state, paintOnly, "paint_");
    reportPercentiles(state, cpu, "cpu_");
    reportPercentiles(state, paintedCpu, "repainted_cpu_");
    reportPercentiles(state, moveCpu, "detect_cpu_");
    reportPercentiles(state, paintCpu, "paint_cpu_");
    state.counters["paints_per_move"] = double(counter.paints) / double(std::max<size_t>(ms.size(), 1));
}

void BM_PointerMoveFullPaint(benchmark::State& state)
{
    Fixture f(int(state.range(0)), int(state.range(1)));
    QImage target(int(state.range(0)), int(state.range(1)), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        f.move(step++);
        QPainter painter(&target);
        f.view->render(&painter);
        benchmark::DoNotOptimize(target.constBits());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    reportPercentiles(state, ms);
}

} // namespace

BENCHMARK(BM_PointerMoveRepaint)->Args({3840, 2160})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointerMoveFullPaint)->Args({3840, 2160})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vorquell.*.debug=false")); // a line per repaint otherwise
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
