// The comparison window with four 2880 x 1800 captures: a wheel step in one pane to all four
// panes repainted (p50 and p95 over many steps), and opening the window over four stored captures
// (read from their PNG files on the pool, as the shelf's compare does) to its first painted frame.
// Runs on the platform Qt is given (offscreen by default; under X with QT_QPA_PLATFORM=xcb).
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
#include <future>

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
    const int steps = argc > 1 ? std::atoi(argv[1]) : 200;
    const int opens = argc > 2 ? std::atoi(argv[2]) : 20;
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
        for (int i = 0; i < steps; ++i) {
            // In and out around the fit, as a person scrolling back and forth would.
            const int delta = (i / 10) % 2 == 0 ? 120 : -120;
            QElapsedTimer timer;
            timer.start();
            QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            repaintPanes(surface);
            times.append(timer.nsecsElapsed() / 1e6);
        }
        report("wheel step to four repainted panes, 4 x 2880x1800", times);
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
    for (int run = 0; run < opens; ++run) {
        QThreadPool::globalInstance()->waitForDone();
        vq::editor::MotionImageCache::shared().purge();
        QElapsedTimer timer;
        timer.start();
        std::vector<std::future<QImage>> reads;
        for (const QString& file : files) {
            reads.push_back(std::async(std::launch::async, [file] { return vq::readPosterImage(file); }));
        }
        QList<QImage> loaded;
        for (auto& read : reads) {
            loaded.append(read.get());
        }
        ComparisonController controller(loaded, std::nullopt);
        repaintPanes(*controller.surface());
        times.append(timer.nsecsElapsed() / 1e6);
        controller.closeImmediately();
    }
    report("opening over four stored 2880x1800 captures to the first painted frame", times);
    return 0;
}
