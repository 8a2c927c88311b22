// The editor window with a 5120 x 2880 capture: a wheel step to the repainted frame (p50 and p95
// over many steps, not a mean), and the resident memory the open window adds and gives back.
// Runs on the platform Qt is given (offscreen by default; under X with QT_QPA_PLATFORM=xcb).
#include "BenchSupport.h"

#include "editor/canvas/ImageCanvas.h"
#include "editor/window/Editor.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/PreviewSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::atoi(argv[1]) : 200;
    malloc_trim(0);
    const double before = vq::bench::residentMiB();
    double imageMB = 0;
    {
        vq::editor::EditorOpenOptions options;
        options.image = vq::bench::patternedCapture(5120, 2880);
        imageMB = options.image.sizeInBytes() / 1048576.0;
        const double withImage = vq::bench::residentMiB();
        auto editor = std::make_unique<vq::editor::Editor>(options);
        options.image = QImage();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        vq::editor::ImageViewport* viewport = editor->surface()->viewport();
        viewport->canvas()->repaint();
        const double open = vq::bench::residentMiB();

        QList<double> times;
        const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
        for (int i = 0; i < steps; ++i) {
            // Zoom in and out around the fit, as a person scrolling back and forth would.
            const int delta = (i / 10) % 2 == 0 ? 120 : -120;
            QElapsedTimer timer;
            timer.start();
            QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            viewport->canvas()->repaint();
            times.append(timer.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        std::printf("wheel step to repainted frame, 5120x2880, %d steps: p50 %.2f ms, p95 %.2f ms, max %.2f ms\n",
                    steps, times[times.size() / 2], times[int(times.size() * 0.95)], times.last());
        std::printf("resident memory: %.0f MB before, %.0f MB with the image (%.0f MB), %.0f MB with the editor open "
                    "(+%.0f MB, %.2f x the image)\n",
                    before, withImage, imageMB, open, open - withImage, (open - withImage) / imageMB);
        editor->prepareToClose();
        editor.reset();
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    malloc_trim(0);
    const double closed = vq::bench::residentMiB();
    std::printf("resident memory after closing: %.0f MB (%.0f MB above the start)\n", closed, closed - before);
    // The first window also leaves the toolkit's caches (fonts, styles) behind: a second opening
    // and closing on the same image shows what the editor itself keeps.
    {
        vq::editor::EditorOpenOptions options;
        options.image = vq::bench::patternedCapture(5120, 2880);
        auto editor = std::make_unique<vq::editor::Editor>(options);
        options.image = QImage();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        editor->surface()->viewport()->canvas()->repaint();
        editor->prepareToClose();
        editor.reset();
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    malloc_trim(0);
    std::printf("resident memory after a second opening and closing: %.0f MB (%+.0f MB against the first close)\n",
                vq::bench::residentMiB(), vq::bench::residentMiB() - closed);
    return 0;
}
