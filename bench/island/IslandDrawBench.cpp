// The island redraws up to 30 times a second while a recording or a scrolling capture shows;
// one frame has to stay far below that budget. Each benchmark draws one whole frame into an
// image at a backing scale of 2, the way the view's paint event does, with the live values
// moving between frames: the steady frames reuse the still layer of the state; in the "Cold" ones
// the hovered control changes every frame, so each frame makes its still layer anew, as the
// first frame after any change does (symbol images and the shadow stay cached).
#include "island/IslandBodyDrawing.h"

#include "IslandDrawingSupport.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <cmath>
#include <benchmark/benchmark.h>

using namespace vq::island;

namespace {

constexpr double kScale = 2;

test::IslandSample named(const QString& name)
{
    for (const test::IslandSample& s : test::islandSamples()) {
        if (s.name == name) {
            return s;
        }
    }
    return {};
}

void drawFrames(benchmark::State& state, const IslandGeometry& screen, const QString& name, bool cold = false)
{
    static const IslandSizes sizes;
    const test::IslandSample sample = named(name);
    IslandDrawInputs in;
    in.model.metrics = screen;
    in.model.state = sample.state;
    in.model.hovered = sample.hovered;
    in.model.bounds = QRectF(QPointF(), sizes.preferredSize(screen, sample.state, sample.hovered, false));
    in.darkAppearance = true;
    QImage image((in.model.bounds.size() * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    IslandDrawCache cache;
    const IslandButtonLayout layout = in.model.buttonLayout(sizes);
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 30;
        in.pulsePhase = 0.5 + 0.5 * std::sin(1.6 * M_PI * t);
        in.waveTime = t;
        in.systemAudioLevel = 0.5 + 0.4 * std::sin(3 * t);
        in.microphoneLevel = 0.3 + 0.3 * std::sin(5 * t);
        if (cold) {
            in.hoveredButton = in.hoveredButton ? std::nullopt : std::optional(layout.value(0).first);
        }
        image.fill(Qt::transparent);
        QPainter painter(&image);
        IslandDrawContext context(painter, sizes, in, cache);
        drawIsland(context);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void recordingFloating(benchmark::State& state)
{
    drawFrames(state, test::floatingScreen(), QStringLiteral("recording"));
}
BENCHMARK(recordingFloating)->Unit(benchmark::kMicrosecond);

void recordingNotchExpanded(benchmark::State& state)
{
    drawFrames(state, test::notchScreen(), QStringLiteral("recording-expanded"));
}
BENCHMARK(recordingNotchExpanded)->Unit(benchmark::kMicrosecond);

void recordingSetup(benchmark::State& state)
{
    drawFrames(state, test::floatingScreen(), QStringLiteral("recording-setup"));
}
BENCHMARK(recordingSetup)->Unit(benchmark::kMicrosecond);

void scrolling(benchmark::State& state)
{
    drawFrames(state, test::floatingScreen(), QStringLiteral("scrolling"));
}
BENCHMARK(scrolling)->Unit(benchmark::kMicrosecond);

void recordingNotchExpandedCold(benchmark::State& state)
{
    drawFrames(state, test::notchScreen(), QStringLiteral("recording-expanded"), true);
}
BENCHMARK(recordingNotchExpandedCold)->Unit(benchmark::kMicrosecond);

void recordingSetupCold(benchmark::State& state)
{
    drawFrames(state, test::floatingScreen(), QStringLiteral("recording-setup"), true);
}
BENCHMARK(recordingSetupCold)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
