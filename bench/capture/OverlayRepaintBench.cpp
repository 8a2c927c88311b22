// A pointer move over a 3840 x 2160 overlay in window mode with box detection (Alt held), until
// the overlay is painted again: the model's hover, box search and layout, then the widget's paint
// of the whole display, as the overlay repaints it.
#include "InterfaceScreen.h"
#include "capture/selection/SelectionView.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace vq;

namespace {

void BM_PointerMoveRepaint(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const bench::InterfaceScreen screen = bench::makeInterfaceScreen(width, height);
    QList<TargetWindow> windows;
    quint32 id = 1;
    for (const QRectF& frame : screen.windows) {
        TargetWindow window;
        window.windowID = id++;
        window.appName = QStringLiteral("App");
        window.frame = frame;
        windows.append(window);
    }
    auto model = std::make_unique<SelectionModel>(screen.image, false, windows, true, QSizeF(width, height), 1.0);
    model->playSnapTick = [] {};
    model->setRecordingMode(true);
    SelectionView view(std::move(model));
    SelectionModel& m = view.model();
    m.flagsChanged({false, true, false}, std::nullopt);
    const QPointF start = screen.windows.isEmpty() ? QPointF(width / 2.0, height / 2.0) : screen.windows[0].center();
    m.setWindowCaptureMode(true, start);
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Moves across the front window in 7-point steps, so the box under the pointer changes.
        const QPointF p = start + QPointF((step % 60) * 7.0 - 210, (step / 60 % 20) * 7.0 - 70);
        ++step;
        m.mouseMoved(p, {false, true, false});
        QPainter painter(&target);
        view.render(&painter);
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

BENCHMARK(BM_PointerMoveRepaint)->Args({3840, 2160})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
