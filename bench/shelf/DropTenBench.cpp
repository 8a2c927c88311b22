// Ten large photos dropped onto the shelf: from the drop to ten cards painted with their pictures,
// through the real controller, view and import (the store in a fresh folder each run).
//   bench_shelf_drop FIXTURES [RUNS]   makes ten 4000 x 3000 JPEGs in FIXTURES once, then prints
//                                      a table row per run and the median.
#include "platform/Preferences.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace vq;

namespace {

constexpr int kPhotos = 10;

// A photo-like picture: smooth light with fine grain, so the JPEG is as large as a camera's.
QImage photo(unsigned seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random() % 24);
            line[x] = qRgb((x / 16 + grain + int(seed) * 20) & 255, (y / 12 + grain) & 255, ((x + y) / 28 + grain) & 255);
        }
    }
    return image;
}

QStringList makePhotos(const QString& folder)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = QStringLiteral("%1/photo-%2.jpg").arg(folder).arg(i);
        if (!QFile::exists(path)) {
            QImageWriter writer(path, "jpeg");
            writer.setQuality(92);
            writer.write(photo(unsigned(i)));
        }
        paths << QFileInfo(path).absoluteFilePath();  // a drop names files by absolute URLs
    }
    return paths;
}

bool tenPainted(shelf::FilmShelfController& controller)
{
    const auto& cards = controller.view().cards();
    if (cards.size() != kPhotos) {
        return false;
    }
    return std::all_of(cards.cbegin(), cards.cend(), [](const shelf::FilmCard* card) { return !card->thumbnail().isNull(); });
}

double dropOnce(const QStringList& photos)
{
    QTemporaryDir home;
    platform::MemoryPreferences preferences;
    shelf::FilmShelfController controller(home.filePath(QStringLiteral("FilmShelf")), preferences);
    controller.reveal(3600);
    controller.window().grab();  // the empty shelf on screen before the drop
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : photos) {
        urls << QUrl::fromLocalFile(path);
    }
    data.setUrls(urls);

    QElapsedTimer timer;
    timer.start();
    if (!controller.view().performDrop(data)) {
        std::fprintf(stderr, "the drop was refused\n");
        return -1;
    }
    while (!tenPainted(controller)) {
        if (timer.elapsed() > 60'000) {
            std::fprintf(stderr, "ten cards never arrived (%lld)\n", qlonglong(controller.view().cards().size()));
            return -1;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const QImage painted = controller.window().grab().toImage();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (painted.isNull()) {
        return -1;
    }
    QThreadPool::globalInstance()->waitForDone();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_shelf_drop FIXTURES [RUNS]\n");
        return 2;
    }
    const QStringList photos = makePhotos(QString::fromLocal8Bit(argv[1]));
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    dropOnce(photos);  // warm-up: the files in the page cache, the libraries loaded
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double ms = dropOnce(photos);
        if (ms < 0) {
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("| ours: drop of ten 4000x3000 JPEGs to ten painted cards | %.0f ms | %.0f ms | %.0f ms |\n",
                times[times.size() / 2], times.front(), times.back());
    return 0;
}
