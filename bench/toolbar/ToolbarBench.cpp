// The editor's toolbar is drawn whenever it is shown or hovered and reconfigured whenever the
// editor changes mode: these show what one drawing and one reconfiguration cost, with the icons
// cached and without.
#include "platform/FakeClock.h"
#include "platform/FakeHaptics.h"
#include "platform/FakeSoundOutput.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/HUDIconCache.h"
#include "skin/toolbar/HUDButton.h"
#include "skin/toolbar/PillBar.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// The editor and watermark modes have only the done button in common, so going from one to the
// other changes nearly the whole row.
const vq::skin::ToolGroups kEditor = {{"arrow", "rect", "pen", "mosaic", "ink"},
                                      {"note", "noteSize", "noteColor"},
                                      {"undo"},
                                      {"copy", "save", "share", "options"},
                                      {"done"}};
const vq::skin::ToolGroups kWatermark = {
    {"wm", "wmLogo", "wmText"}, {"wmSize", "wmColor", "wmMargin"}, {"wmClear", "wmCancel", "done"}};

// The bar and image are made before the loop, so only drawing is timed, plus the emptying of the
// icon cache when cached is false.
void paintPill(benchmark::State& state, bool cached)
{
    vq::skin::PillBar bar;
    // Removes a graphics effect the bar may carry, so its cost stays out of the drawing time.
    bar.setGraphicsEffect(nullptr);
    bar.setButtons(kEditor, nullptr, nullptr);
    // Two pixels per logical unit: a bar of 300 x 40 gets an image of 600 x 80, while the painter
    // still works in 300 x 40.
    QImage image(bar.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        if (!cached) {
            vq::skin::hudIconCache().clear();
        }
        QPainter painter(&image);
        // DrawChildren alone leaves out the window background, so each pass draws over the last
        // one; the pixels are never read.
        bar.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}
void paintEditorPill(benchmark::State& state)
{
    paintPill(state, true);
}
void paintEditorPillWithoutIconCache(benchmark::State& state)
{
    paintPill(state, false);
}
BENCHMARK(paintEditorPill)->Unit(benchmark::kMicrosecond);
BENCHMARK(paintEditorPillWithoutIconCache)->Unit(benchmark::kMicrosecond);

void reconfigureWithEqualGroups(benchmark::State& state)
{
    vq::skin::PillBar bar;
    bar.setButtons(kEditor, nullptr, nullptr);
    for (auto _ : state) {
        // The groups equal those of the call before, but the handler is a new one each time.
        bar.setButtons(
            kEditor, [](const QString&) {}, nullptr);
    }
}
BENCHMARK(reconfigureWithEqualGroups)->Unit(benchmark::kMicrosecond);

void switchModes(benchmark::State& state)
{
    vq::skin::PillBar bar;
    bool editor = true;
    for (auto _ : state) {
        bar.setButtons(editor ? kEditor : kWatermark, nullptr, nullptr);
        editor = !editor;
        // No event loop runs here, so objects given to deleteLater would pile up from pass to
        // pass; their deletion is part of the measured time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(switchModes)->Unit(benchmark::kMicrosecond);

void wrapIntoRows(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(vq::skin::layoutToolbar(kEditor, 320));
    }
}
BENCHMARK(wrapIntoRows);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, since that picks the platform plugin. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    // The buttons read preferences and the clock when made; neither may touch the user's files.
    vq::platform::installService<vq::platform::Preferences>(std::make_shared<vq::platform::MemoryPreferences>());
    vq::platform::installService<vq::platform::Clock>(std::make_shared<vq::platform::FakeClock>());
    vq::platform::installService<vq::platform::SoundOutput>(std::make_shared<vq::platform::FakeSoundOutput>());
    vq::platform::installService<vq::platform::Haptics>(std::make_shared<vq::platform::FakeHaptics>());
    // Takes the benchmark library's own flags out of argv, so it has to precede the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
