// One frame of the shelf as the panel paints it: ten cards on the cord, the status pill, the
// handle and the round buttons, at backing scale 2, with the effects running (a drop hovering
// over the shelf and the undo ring breathing) and, in the second case, the cord plucked.
// Usage: bench_shelf_draw [Google Benchmark flags]
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Services.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfCordView.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace vq;
using namespace vq::shelf;

namespace {

QImage screenshot(int hue)
{
    QImage image(340, 212, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv(hue, 120, 220));
    QPainter p(&image);
    p.fillRect(QRect(30, 20, 280, 170), QColor(250, 250, 252));
    p.fillRect(QRect(50, 60, 120, 90), QColor::fromHsv(hue, 180, 200));
    return image;
}

void shelfFrame(benchmark::State& state, bool pluck)
{
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard(clock);
    auto screens = std::make_shared<platform::FakeScreens>();
    platform::ScopedService<platform::Screens> screensGuard(screens);
    FilmShelfView view;
    view.resize(1180, 214);
    QList<FilmCard*> cards;
    for (int i = 0; i < 10; ++i) {
        FilmRecord record;
        record.id = QUuid::createUuid();
        record.width = 2880;
        record.height = 1800;
        record.created = i;
        cards.append(new FilmCard(record, screenshot(36 * i), i + 1));
    }
    view.setCards(cards);
    view.setCollapsed(false);
    view.setStatus(QStringLiteral("已移除 1 项 · 30秒内点 ⋯ 也可撤销"), true, [] {});
    view.setUndoAvailable(true, std::nullopt);
    view.acceptingDrop = true;
    view.dropTargeted = true;
    view.startEffects();
    view.layoutShelf();
    view.setRecentCaptureHighlight(true);
    const double scale = 2;
    QImage frame(QSize(1180, 214) * scale, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(scale);
    for (auto _ : state) {
        if (pluck && !view.cord()->pluckRunning()) {
            view.cord()->pluck(590, -4.2);
        }
        clock->advance(1.0 / 60);
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["effects_running"] = view.effectsRunning() ? 1 : 0;
}

void BM_ShelfFrameWithEffects(benchmark::State& state)
{
    shelfFrame(state, false);
}

void BM_ShelfFrameWithEffectsAndPluck(benchmark::State& state)
{
    shelfFrame(state, true);
}

BENCHMARK(BM_ShelfFrameWithEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShelfFrameWithEffectsAndPluck)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
