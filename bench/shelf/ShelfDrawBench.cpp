// One frame of the shelf: ten cards on the cord, the status pill with its undo offer, the handle
// and the round buttons, at backing scale 2, with the effects running (a drop hovering over the
// shelf, the undo ring breathing, the latest capture's colour ring turning).
//
// BM_ShelfFrame and BM_ShelfFrameWithPluck measure a frame as the program paints it: the clock
// steps 1/60 s, the views mark what changed, and the window repaints only those regions (Qt's
// backing store, here the offscreen platform's, scale 2). The counter repainted_pt2 is the
// area the shelf view repainted per frame. BM_ShelfFullRepaint paints the whole shelf, as a
// reveal or a resize does.
// Usage: [SHELF_SCALE=1] bench_shelf_draw [Google Benchmark flags]
#include "platform/FakeClock.h"
#include "platform/FakeScreens.h"
#include "platform/Services.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfCordView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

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

// Adds up the area of every repaint of the shelf view (the views above it are transparent, so
// it repaints beneath every region that changed).
class RepaintArea : public QObject {
public:
    double area = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
                area += double(rect.width()) * rect.height();
            }
        }
        return false;
    }
};

struct Shelf {
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard{clock};
    std::shared_ptr<platform::FakeScreens> screens = std::make_shared<platform::FakeScreens>();
    platform::ScopedService<platform::Screens> screensGuard{screens};
    FilmShelfView view;

    Shelf()
    {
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
        view.setStatus(QStringLiteral("已移除 1 项 · 30秒内点 ⋯ 也可撤销"), true, true);
        view.setUndoAvailable(true, std::nullopt);
        view.setAcceptingDrop(true);
        view.setDropTargeted(true);
        view.startEffects();
        view.layoutShelf();
        view.setRecentCaptureHighlight(true);
    }

    // Lets the window paint what is marked dirty, as its next update request would.
    void paintPending()
    {
        QEvent request(QEvent::UpdateRequest);
        QApplication::sendEvent(&view, &request);
    }
};

void shelfFrame(benchmark::State& state, bool pluck)
{
    Shelf shelf;
    shelf.view.show();
    QApplication::processEvents();
    shelf.paintPending();
    RepaintArea repainted;
    shelf.view.installEventFilter(&repainted);
    for (auto _ : state) {
        if (pluck && !shelf.view.cord()->pluckRunning()) {
            shelf.view.cord()->pluck(590, -4.2);
        }
        shelf.clock->advance(1.0 / 60);
        shelf.paintPending();
    }
    state.counters["repainted_pt2"] = benchmark::Counter(repainted.area, benchmark::Counter::kAvgIterations);
    state.counters["effects_running"] = shelf.view.effectsRunning() ? 1 : 0;
    state.counters["scale"] = shelf.view.devicePixelRatioF();
}

void BM_ShelfFrame(benchmark::State& state)
{
    shelfFrame(state, false);
}

void BM_ShelfFrameWithPluck(benchmark::State& state)
{
    shelfFrame(state, true);
}

void BM_ShelfFullRepaint(benchmark::State& state)
{
    Shelf shelf;
    const double scale = 2;
    QImage frame(QSize(1180, 214) * scale, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(scale);
    for (auto _ : state) {
        shelf.clock->advance(1.0 / 60);
        // As the window's backing store paints it: no window background beneath the shelf.
        shelf.view.render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["effects_running"] = shelf.view.effectsRunning() ? 1 : 0;
}

BENCHMARK(BM_ShelfFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShelfFrameWithPluck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShelfFullRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The panel on a 2x display, or at SHELF_SCALE (1: the X11 screens without scaling).
    qputenv("QT_SCALE_FACTOR", qgetenv("SHELF_SCALE").isEmpty() ? QByteArray("2") : qgetenv("SHELF_SCALE"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
