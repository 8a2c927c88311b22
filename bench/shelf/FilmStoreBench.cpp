// The road of every screenshot through the store: appending ten 2880 x 1800 captures, then
// reopening the store at start-up until the first card thumbnail is in hand.
#include "foundation/Png.h"
#include "platform/FakeClock.h"
#include "platform/Services.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/PosterFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <random>

using namespace vq;
using namespace vq::shelf;

namespace {

constexpr int kWidth = 2880;
constexpr int kHeight = 1800;
constexpr int kCaptures = 10;

// Something like a desktop: a gradient, windows of flat colour, lines of glyph-sized marks and
// one photo-like noisy area, so that PNG sizes resemble those of real screenshots.
QImage screenLikeCapture(unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kWidth, kHeight);
    gradient.setColorAt(0, QColor(40, 60, 110));
    gradient.setColorAt(1, QColor(160, 90, 140));
    painter.fillRect(image.rect(), gradient);
    for (int window = 0; window < 6; ++window) {
        const QRect frame(int(random() % 1800), int(random() % 1000), 900 + int(random() % 600),
                          500 + int(random() % 400));
        painter.fillRect(frame, QColor(245, 245, 245));
        painter.fillRect(frame.x(), frame.y(), frame.width(), 44, QColor(225, 225, 228));
        for (int y = frame.y() + 70; y < frame.bottom() - 20; y += 26) {
            for (int x = frame.x() + 20; x < frame.right() - 40; x += 9 + int(random() % 5)) {
                if (random() % 7 != 0) {
                    painter.fillRect(x, y, 6 + int(random() % 3), 12 + int(random() % 4), QColor(30, 30, 30));
                }
            }
        }
    }
    uchar* photo = image.bits();
    for (int y = 1200; y < 1600; ++y) {
        uchar* row = photo + y * image.bytesPerLine();
        for (int x = 2000; x < 2600; ++x) {
            const uchar base = uchar(128 + 60 * std::sin(x * 0.02) + random() % 24);
            row[4 * x] = base;
            row[4 * x + 1] = uchar(base / 2 + random() % 16);
            row[4 * x + 2] = uchar(255 - base);
        }
    }
    return image;
}

const QList<QImage>& captures()
{
    static const QList<QImage> images = [] {
        QList<QImage> list;
        for (int i = 0; i < kCaptures; ++i) {
            list.append(screenLikeCapture(unsigned(i + 1)));
        }
        return list;
    }();
    return images;
}

const QList<QByteArray>& capturePngs()
{
    static const QList<QByteArray> pngs = [] {
        QList<QByteArray> list;
        for (const QImage& image : captures()) {
            list.append(foundation::pngData(image));
        }
        return list;
    }();
    return pngs;
}

void appendAll(FilmStore& store, bool pngGiven)
{
    for (int i = 0; i < kCaptures; ++i) {
        const auto png = pngGiven ? std::optional(capturePngs()[i]) : std::nullopt;
        store.appendImage(captures()[i], false, png, 800'000'000.0 + i);
    }
}

// Ten appends into a fresh store; Arg 1: the PNG comes with the capture, as capture delivery
// hands it over after putting it on the clipboard; Arg 0: the store encodes it.
void BM_AppendTenCaptures(benchmark::State& state)
{
    const bool pngGiven = state.range(0) == 1;
    captures();
    capturePngs();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        FilmStore store(dir.filePath("FilmShelf"));
        appendAll(store, pngGiven);
        benchmark::DoNotOptimize(store.records().size());
    }
    qint64 bytes = 0;
    for (const QByteArray& png : capturePngs()) {
        bytes += png.size();
    }
    state.counters["png_MB_per_10"] = double(bytes) / 1e6;
}
BENCHMARK(BM_AppendTenCaptures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A store of ten captures, reopened as at start-up. Arg 0: opening only; Arg 1: until the first
// card thumbnail is made; Arg 2: until all ten thumbnails are made.
void BM_ReopenStore(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("FilmShelf");
    {
        FilmStore store(folder);
        appendAll(store, true);
    }
    const int thumbnails = state.range(0) == 0 ? 0 : state.range(0) == 1 ? 1 : kCaptures;
    for (auto _ : state) {
        FilmStore store(folder);
        for (int i = 0; i < thumbnails; ++i) {
            benchmark::DoNotOptimize(store.thumbnail(store.records()[i].id).width());
        }
    }
}
BENCHMARK(BM_ReopenStore)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// As a shelf would load its cards: the store opened on the main thread, the ten thumbnails
// decoded on the thread pool (at most four threads, as the build machine is shared).
void BM_ReopenWithThumbnailsOnThePool(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("FilmShelf");
    {
        FilmStore store(folder);
        appendAll(store, true);
    }
    QThreadPool::globalInstance()->setMaxThreadCount(4);
    for (auto _ : state) {
        FilmStore store(folder);
        QList<std::pair<QString, PosterThumbnailPlan>> jobs;
        for (const FilmRecord& record : store.records()) {
            jobs.append({store.filePath(record.posterFileName()), posterThumbnailPlan(record)});
        }
        const QList<QImage> thumbnails =
            QtConcurrent::blockingMapped(jobs, [](const std::pair<QString, PosterThumbnailPlan>& job) {
                return readPosterThumbnail(job.first, job.second);
            });
        benchmark::DoNotOptimize(thumbnails.size());
    }
}
BENCHMARK(BM_ReopenWithThumbnailsOnThePool)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::installService<platform::Clock>(std::make_shared<platform::FakeClock>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
