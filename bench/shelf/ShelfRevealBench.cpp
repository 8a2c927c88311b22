// A program start with a full shelf: ten 2880 x 1800 captures in the store, from creating the
// controller to the first painted reveal, and on until every card has its thumbnail.
#include "foundation/Png.h"
#include "platform/Preferences.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <random>

using namespace vq;
using namespace vq::shelf;

namespace {

QImage screenLikeCapture(unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(2880, 1800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 2880, 1800);
    gradient.setColorAt(0, QColor(40, 60, 110));
    gradient.setColorAt(1, QColor(160, 90, 140));
    painter.fillRect(image.rect(), gradient);
    for (int window = 0; window < 6; ++window) {
        const QRect frame(int(random() % 1800), int(random() % 1000), 900, 600);
        painter.fillRect(frame, QColor(245, 245, 245));
        for (int y = frame.y() + 40; y < frame.bottom() - 20; y += 26) {
            for (int x = frame.x() + 20; x < frame.right() - 40; x += 11) {
                if (random() % 7 != 0) {
                    painter.fillRect(x, y, 7, 13, QColor(30, 30, 30));
                }
            }
        }
    }
    return image;
}

const QString& fullStore()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString path = dir.filePath(QStringLiteral("FilmShelf"));
        FilmStore store(path);
        for (unsigned i = 0; i < 10; ++i) {
            const QImage capture = screenLikeCapture(i);
            store.appendImage(capture, false, foundation::pngData(capture), 100 + i);
        }
        return path;
    }();
    return folder;
}

bool allThumbnails(shelf::FilmShelfController& controller)
{
    for (const shelf::FilmCard* card : controller.view().cards()) {
        if (card->thumbnail().isNull()) {
            return false;
        }
    }
    return true;
}

// One program start: creating the controller, the first painted reveal (returned, in ms), and on
// until all ten cards have their thumbnails (added to thumbnailsMs).
double startOnce(const QString& folder, double& thumbnailsMs)
{
    platform::MemoryPreferences preferences;
    QElapsedTimer timer;
    timer.start();
    auto controller = std::make_unique<shelf::FilmShelfController>(folder, preferences);
    controller->reveal(3600);
    const QImage painted = controller->window().grab().toImage();
    benchmark::DoNotOptimize(painted.constBits());
    const double paintedMs = double(timer.nsecsElapsed()) / 1e6;
    while (!allThumbnails(*controller)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    thumbnailsMs += double(timer.nsecsElapsed()) / 1e6;
    controller.reset();
    QCoreApplication::processEvents();
    return paintedMs;
}

// Start to the first painted reveal (manual time), with the time until all ten thumbnails
// arrived as a counter. The store's files are in the page cache and its kept thumbnails
// written by an earlier start.
void BM_StartToRevealWithThumbnails(benchmark::State& state)
{
    const QString folder = fullStore();
    double warmUp = 0;
    startOnce(folder, warmUp);
    double thumbnailsMs = 0;
    for (auto _ : state) {
        state.SetIterationTime(startOnce(folder, thumbnailsMs) / 1e3);
    }
    state.counters["all_thumbnails_ms"] = benchmark::Counter(thumbnailsMs / double(state.iterations()));
}
BENCHMARK(BM_StartToRevealWithThumbnails)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same start with no kept thumbnails: every card decodes its full capture.
void BM_StartDecodingEveryPoster(benchmark::State& state)
{
    const QString folder = fullStore();
    double thumbnailsMs = 0;
    for (auto _ : state) {
        QDir(folder + QStringLiteral("/.thumbnails")).removeRecursively();
        state.SetIterationTime(startOnce(folder, thumbnailsMs) / 1e3);
    }
    state.counters["all_thumbnails_ms"] = benchmark::Counter(thumbnailsMs / double(state.iterations()));
}
BENCHMARK(BM_StartDecodingEveryPoster)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    fullStore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
