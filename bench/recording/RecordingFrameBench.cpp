// One turn step of the border around a recorded area, as its timer makes 20 a second while an
// area records: the angle moves and the band around the area is repainted through the window's
// backing store and sent to the X server (DISPLAY; without one, into the offscreen platform's
// image, whose format differs from an X window's and takes Qt's slower copies). Counters:
// cpu_ms, the main thread's CPU time per step (the wall time also holds the waits for Qt's helper
// threads); paints and painted_px, the view's paint events and the pixels they covered per step.
//   bench_recording_frame --steps=N
// makes N steps of the area's border and prints those counts; for an instruction count per step
// that the machine's load does not change, count all threads' instructions (Qt's helpers too)
// under callgrind for two step counts and divide the difference:
//   valgrind --tool=callgrind bench_recording_frame --steps=10 (then --steps=110)
#include "recording/ui/RecordingFrameStyle.h"
#include "recording/ui/RecordingFrameView.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>

using namespace vq;
using namespace vq::recording;
using vq::bench::threadCpuMs;

namespace {

class PaintCounter final : public QObject {
public:
    qint64 paints = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
                pixels += qint64(r.width()) * r.height();
            }
        }
        return false;
    }
};

// A live border around a 1280 x 720 area (or a whole 1920 x 1080 display) in a translucent window.
class Border {
public:
    explicit Border(bool fullScreen)
    {
        const QSize size = fullScreen
            ? QSize(1920, 1080)
            : QSize(1280, 720) + 2 * QSize(int(kRecordingBorderMargin), int(kRecordingBorderMargin));
        m_window.setAttribute(Qt::WA_TranslucentBackground);
        m_window.resize(size);
        m_view = new RecordingFrameView(fullScreen, &m_window);
        m_view->setGeometry(QRect(QPoint(0, 0), size));
        m_view->setState(true, false);
        m_window.show();
        QElapsedTimer waited;
        waited.start();
        while (!(m_window.windowHandle() && m_window.windowHandle()->isExposed()) && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QCoreApplication::processEvents();
        m_view->installEventFilter(&m_counter);
    }

    void turn()
    {
        m_view->setAngle(-3.6 * double(++m_step % 100)); // 100 steps a turn: 5 s at 20 a second
        QCoreApplication::sendPostedEvents(&m_window, QEvent::UpdateRequest);
    }

    const PaintCounter& counter() const { return m_counter; }

private:
    QWidget m_window;
    RecordingFrameView* m_view = nullptr;
    PaintCounter m_counter;
    int m_step = 0;
};

void BM_BorderTurnStep(benchmark::State& state)
{
    Border border(state.range(0) != 0);
    double cpu = 0;
    for (auto _ : state) {
        const double before = threadCpuMs();
        border.turn();
        cpu += threadCpuMs() - before;
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = benchmark::Counter(cpu / n);
    state.counters["paints"] = benchmark::Counter(double(border.counter().paints) / n);
    state.counters["painted_px"] = benchmark::Counter(double(border.counter().pixels) / n);
}
BENCHMARK(BM_BorderTurnStep)->ArgName("fullScreen")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Out of line and by this name, so callgrind can count its instructions alone.
__attribute__((noinline)) void turnSteps(Border& border, int steps)
{
    for (int i = 0; i < steps; ++i) {
        border.turn();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--steps=", 8) == 0) {
            const int steps = std::atoi(argv[i] + 8);
            Border border(false);
            turnSteps(border, steps);
            std::printf("area border, %d steps: %lld paints, %lld pixels painted\n", steps,
                        (long long)border.counter().paints, (long long)border.counter().pixels);
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
