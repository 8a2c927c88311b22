// The comparison window with four 2880 x 1800 captures: a wheel step in one pane to all four
// panes repainted (p50 and p95 over many steps, with where the main thread's wall time went), and
// opening the window over four stored captures as the shelf's compare does: on the cards'
// thumbnails to the first painted frame, then the PNG files read on the pool and put in place.
// Runs on the platform Qt is given (offscreen by default; under X with QT_QPA_PLATFORM=xcb).
#include "comparison/ComparedImages.h"
#include "comparison/ComparisonController.h"
#include "comparison/ComparisonPane.h"
#include "comparison/ComparisonSurface.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/MotionImageCache.h"
#include "shelf/store/PosterFile.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>

using vq::comparison::ComparisonController;
using vq::comparison::ComparisonSurface;

namespace {

QImage capture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = qRgb((x * 7 + seed) & 255, (y * 3) & 255, ((x ^ y) * 5 + seed) & 255);
        }
    }
    return image;
}

void repaintPanes(ComparisonSurface& surface)
{
    for (int i = 0; i < surface.paneCount(); ++i) {
        surface.pane(i).canvas()->repaint();
    }
}

// The main thread's processor time in ms: what a step costs apart from waiting for a busy machine.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// How long the main thread sat runnable without a processor (ms), from the scheduler's own
// account: wall time less processor time less this is time spent blocked (a lock, a wait).
double runQueueMs()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() / 1e6 : 0;
}

// Times the main thread gave up the processor of its own accord (it blocked).
long voluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

void report(const char* what, QList<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%s, %lld runs: p50 %.2f ms, p95 %.2f ms, max %.2f ms\n", what, qlonglong(times.size()),
                times[times.size() / 2], times[int(times.size() * 0.95)], times.last());
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int steps = std::max(argc > 1 ? std::atoi(argv[1]) : 200, 1);
    const int opens = std::max(argc > 2 ? std::atoi(argv[2]) : 20, 1);
    QList<QImage> images;
    for (int i = 0; i < 4; ++i) {
        images.append(capture(2880, 1800, i * 40));
    }

    {
        ComparisonController controller(images, std::nullopt);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        ComparisonSurface& surface = *controller.surface();
        repaintPanes(surface);
        vq::editor::ImageViewport* viewport = surface.pane(0).viewport();
        const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
        QList<double> times;
        QList<double> paints;
        QList<double> work;
        QList<double> queued;
        QList<double> blocked;
        long switches = 0;
        for (int i = 0; i < steps; ++i) {
            // In and out around the fit, as a person scrolling back and forth would.
            const int delta = (i / 10) % 2 == 0 ? 120 : -120;
            const double cpu = threadMs();
            const double waited = runQueueMs();
            const long yielded = voluntarySwitches();
            QElapsedTimer timer;
            timer.start();
            QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            const qint64 zoomed = timer.nsecsElapsed();
            repaintPanes(surface);
            times.append(timer.nsecsElapsed() / 1e6);
            paints.append((timer.nsecsElapsed() - zoomed) / 1e6);
            work.append(threadMs() - cpu);
            queued.append(runQueueMs() - waited);
            blocked.append(std::max(0.0, times.last() - work.last() - queued.last()));
            switches += voluntarySwitches() - yielded;
        }
        report("wheel step to four repainted panes, 4 x 2880x1800", times);
        report("  of which the four repaints", paints);
        report("  main thread's processor time", work);
        report("  main thread runnable but without a processor", queued);
        report("  main thread blocked (the rest)", blocked);
        std::printf("  voluntary switches of the main thread: %.2f per step\n", double(switches) / steps);
        controller.closeImmediately();
    }

    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        files.append(folder.filePath(QStringLiteral("capture-%1.png").arg(i)));
        images[i].save(files.last(), "PNG");
    }
    images.clear();
    // The cards' thumbnails, as the shelf holds them in memory.
    QList<QImage> thumbnails;
    QList<QSize> sizes;
    for (const QString& file : files) {
        thumbnails.append(vq::readPosterThumbnail(file, vq::imageThumbnailPlan(2880, 1800)));
        sizes.append(QSize(2880, 1800));
    }
    QList<double> firstFrames;
    QList<double> wholes;
    QList<double> decodes;
    QList<double> adopts;
    for (int run = 0; run < opens; ++run) {
        QThreadPool::globalInstance()->waitForDone();
        vq::editor::MotionImageCache::shared().purge();
        QElapsedTimer timer;
        timer.start();
        // As the shelf's compare opens it: on the thumbnails at once, the files read on the pool.
        ComparisonController controller(sizes, thumbnails, std::nullopt);
        repaintPanes(*controller.surface());
        firstFrames.append(timer.nsecsElapsed() / 1e6);
        QList<QImage> loaded;
        QElapsedTimer decode;
        decode.start();
        QThreadPool::globalInstance()->start([&files, &loaded, &decode, &decodes] {
            QList<QImage> read = vq::comparison::readComparedImages(files.size(), [&files](int i) {
                return vq::comparison::withReducedCopy(vq::readPosterImage(files[i]));
            });
            const double ms = decode.nsecsElapsed() / 1e6;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&loaded, &decodes, read, ms] {
                    decodes.append(ms);
                    loaded = read;
                },
                Qt::QueuedConnection);
        });
        // The main thread only waits for events meanwhile.
        while (loaded.isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
        }
        QElapsedTimer adopt;
        adopt.start();
        controller.imagesDecoded(loaded);
        repaintPanes(*controller.surface());
        adopts.append(adopt.nsecsElapsed() / 1e6);
        wholes.append(timer.nsecsElapsed() / 1e6);
        controller.closeImmediately();
    }
    report("opening over four stored 2880x1800 captures to the first painted frame (thumbnails)", firstFrames);
    report("  to the four decoded images painted", wholes);
    report("  of which reading the four files and reducing them on the pool", decodes);
    report("  the main thread's step that puts them in place and repaints", adopts);
    return 0;
}
