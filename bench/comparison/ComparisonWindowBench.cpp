// The comparison window with four 2880 x 1800 captures: a wheel step in one pane to all four
// panes repainted (p50 and p95 over many steps), and opening the window over four stored captures
// (read from their PNG files on the pool, as the shelf's compare does) to its first painted frame.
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
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>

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
        for (int i = 0; i < steps; ++i) {
            // In and out around the fit, as a person scrolling back and forth would.
            const int delta = (i / 10) % 2 == 0 ? 120 : -120;
            const double cpu = threadMs();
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
        }
        report("wheel step to four repainted panes, 4 x 2880x1800", times);
        report("  of which the four repaints", paints);
        report("  main thread's processor time", work);
        controller.closeImmediately();
    }

    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        files.append(folder.filePath(QStringLiteral("capture-%1.png").arg(i)));
        images[i].save(files.last(), "PNG");
    }
    images.clear();
    QList<double> times;
    QList<double> decodes;
    for (int run = 0; run < opens; ++run) {
        QThreadPool::globalInstance()->waitForDone();
        vq::editor::MotionImageCache::shared().purge();
        QElapsedTimer timer;
        timer.start();
        // Read as the shelf's compare reads them.
        const QList<QImage> loaded = vq::comparison::readComparedImages(files.size(), [&files](int i) {
            return vq::readPosterImage(files[i]);
        });
        decodes.append(timer.nsecsElapsed() / 1e6);
        ComparisonController controller(loaded, std::nullopt);
        repaintPanes(*controller.surface());
        times.append(timer.nsecsElapsed() / 1e6);
        controller.closeImmediately();
    }
    report("opening over four stored 2880x1800 captures to the first painted frame", times);
    report("  of which reading the four files", decodes);
    return 0;
}
