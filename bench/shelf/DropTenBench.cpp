// Ten large photos dropped onto the shelf: from the drop to ten cards painted with their pictures,
// and on to ten records stored with their files, through the real controller, view and import
// (the store in a fresh folder each run). Beside them, the processor time one photo takes on the
// way to its card, read whole and prepared as a stored item or read for its card alone: a
// figure the machine's load barely moves.
//   bench_shelf_drop FIXTURES [RUNS]   makes ten 4000 x 3000 JPEGs in FIXTURES once (photo-N.jpg),
//                                      and the same with an Exif thumbnail (camera-N.jpg), then
//                                      prints table rows with the median, fastest and slowest run.
#include "platform/Preferences.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/import/ImportResolution.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfWindow.h"

#include <QApplication>
#include <QBuffer>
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

#include <time.h>

using namespace vq;
using namespace vq::shelf;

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
            line[x] =
                qRgb((x / 16 + grain + int(seed) * 20) & 255, (y / 12 + grain) & 255, ((x + y) / 28 + grain) & 255);
        }
    }
    return image;
}

// The photo with an Exif block that carries a 512 x 384 thumbnail of it, as cameras that keep a
// large one write it (most keep 160 x 120, too small for a sharp card: read as a plain photo).
QByteArray withExifThumbnail(const QByteArray& jpeg, const QImage& picture)
{
    QByteArray thumbnail;
    QBuffer buffer(&thumbnail);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(picture.scaled(512, 384, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const auto u32 = [](quint32 v) {
        return QByteArray(1, char(v >> 24)) + char(v >> 16 & 0xff) + char(v >> 8 & 0xff) + char(v & 0xff);
    };
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8); // big-endian, first directory at 8
    tiff += QByteArray("\0\x01\x01\x12\0\x03\0\0\0\x01\0\x01\0\0", 14); // Orientation 1
    tiff += u32(26) + QByteArray("\0\x02", 2); // the thumbnail's directory
    tiff += QByteArray("\x02\x01\0\x04\0\0\0\x01", 8) + u32(56);
    tiff += QByteArray("\x02\x02\0\x04\0\0\0\x01", 8) + u32(quint32(thumbnail.size()));
    tiff += QByteArray(4, '\0') + thumbnail;
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(body.size()) + 2;
    QByteArray out = jpeg;
    out.insert(2, QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + body);
    return out;
}

// Ten photos named prefix-N.jpg in folder, made once; with an Exif thumbnail when exif is set.
QStringList makePhotos(const QString& folder, const QString& prefix, bool exif)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = QStringLiteral("%1/%2-%3.jpg").arg(folder, prefix).arg(i);
        if (!QFile::exists(path)) {
            const QImage picture = photo(unsigned(i));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(92);
            writer.write(picture);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(exif ? withExifThumbnail(bytes, picture) : bytes) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            }
        }
        paths << QFileInfo(path).absoluteFilePath(); // a drop names files by absolute URLs
    }
    return paths;
}

bool tenPainted(shelf::FilmShelfController& controller)
{
    const auto& cards = controller.view().cards();
    if (cards.size() != kPhotos) {
        return false;
    }
    return std::all_of(cards.cbegin(), cards.cend(),
                       [](const shelf::FilmCard* card) { return !card->thumbnail().isNull(); });
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The processor time of every thread of the process so far, in ms.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct DropTimes {
    double painted = -1; // ms from the drop to ten painted cards
    double busy = 0; // the processor time over that wall time: how many cores were kept busy
    double main = 0; // of which the main thread's (in cores)
    double stored = -1; // ms from the drop to ten records stored with their files
};

bool tenStored(shelf::FilmShelfController& controller)
{
    FilmStore& store = controller.store();
    return store.records().size() == kPhotos
        && std::none_of(store.records().cbegin(), store.records().cend(),
                        [&store](const FilmRecord& record) { return store.isArriving(record.id); });
}

DropTimes dropOnce(const QStringList& photos)
{
    QTemporaryDir home;
    platform::MemoryPreferences preferences;
    shelf::FilmShelfController controller(home.filePath(QStringLiteral("FilmShelf")), preferences);
    controller.reveal(3600);
    controller.window().grab(); // the empty shelf on screen before the drop
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : photos) {
        urls << QUrl::fromLocalFile(path);
    }
    data.setUrls(urls);

    const double cpu = processCpuMs();
    const double mainCpu = threadCpuMs();
    QElapsedTimer timer;
    timer.start();
    if (!controller.view().performDrop(data)) {
        std::fprintf(stderr, "the drop was refused\n");
        return {};
    }
    while (!tenPainted(controller)) {
        if (timer.elapsed() > 60'000) {
            std::fprintf(stderr, "ten cards never arrived (%lld)\n", qlonglong(controller.view().cards().size()));
            return {};
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const QImage painted = controller.window().grab().toImage();
    DropTimes times;
    times.painted = double(timer.nsecsElapsed()) / 1e6;
    times.busy = (processCpuMs() - cpu) / times.painted;
    times.main = (threadCpuMs() - mainCpu) / times.painted;
    if (painted.isNull()) {
        return {};
    }
    while (!tenStored(controller)) {
        if (timer.elapsed() > 60'000) {
            std::fprintf(stderr, "ten records were never stored\n");
            return {};
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    times.stored = double(timer.nsecsElapsed()) / 1e6;
    QThreadPool::globalInstance()->waitForDone();
    return times;
}

// The processor time (this thread's, in ms) of fn, the median of five.
template <typename Fn>
double cpuMs(Fn&& fn)
{
    std::vector<double> samples;
    for (int i = 0; i < 5; ++i) {
        const double start = threadCpuMs();
        fn();
        samples.push_back(threadCpuMs() - start);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void printRow(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("| %s | %.0f ms | %.0f ms | %.0f ms |\n", what, times[times.size() / 2], times.front(), times.back());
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
    const QString fixtures = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    struct Set {
        const char* what;
        QStringList photos;
    };
    const Set sets[] = {
        {"ten 4000x3000 JPEGs", makePhotos(fixtures, QStringLiteral("photo"), false)},
        {"ten 4000x3000 JPEGs with a 512x384 Exif thumbnail", makePhotos(fixtures, QStringLiteral("camera"), true)},
    };
    for (const Set& set : sets) {
        dropOnce(set.photos); // warm-up: the files in the page cache, the libraries loaded
        std::vector<double> painted;
        std::vector<double> stored;
        std::vector<double> busy;
        std::vector<double> mainBusy;
        for (int run = 0; run < runs; ++run) {
            const DropTimes times = dropOnce(set.photos);
            if (times.painted < 0 || times.stored < 0) {
                return 1;
            }
            painted.push_back(times.painted);
            stored.push_back(times.stored);
            busy.push_back(times.busy);
            mainBusy.push_back(times.main);
        }
        std::sort(busy.begin(), busy.end());
        std::sort(mainBusy.begin(), mainBusy.end());
        printRow(QByteArray(QByteArray("ours: drop of ") + set.what + " to ten painted cards").constData(), painted);
        std::printf("| ours: cores kept busy until then (processor time / wall time) | %.2f | %.2f | %.2f |\n",
                    busy[busy.size() / 2], busy.front(), busy.back());
        std::printf("| ours: of which the main thread | %.2f | %.2f | %.2f |\n", mainBusy[mainBusy.size() / 2],
                    mainBusy.front(), mainBusy.back());
        printRow(
            QByteArray(QByteArray("ours: drop of ") + set.what + " to ten records stored with their files").constData(),
            stored);
    }
    for (const Set& set : sets) {
        const ShelfImageSource source = ShelfImageSource::fromFileURL(QUrl::fromLocalFile(set.photos.first()));
        QTemporaryDir folder;
        const double whole =
            cpuMs([&] { FilmStore::prepareImport(folder.path(), resolveImport(source, defaultImageLoader())); });
        const double cardFirst = cpuMs([&] { resolveImportCardFirst(source, defaultImageLoader()); });
        std::printf("| processor time of one of the %s: read whole and prepared as a stored item | %.0f ms | | |\n",
                    set.what, whole);
        std::printf("| processor time of one of the %s: read for its card alone | %.0f ms | | |\n", set.what,
                    cardFirst);
    }
    return 0;
}
