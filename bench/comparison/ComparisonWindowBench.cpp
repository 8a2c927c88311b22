// The comparison window with four busy captures (3840 x 2160 unless given): a wheel step in one
// pane to all four panes painted and flushed through the window's own update (p50 and p95 over
// many steps, where the main thread's wall time went and which widgets painted), as the panes
// draw while the wheel turns and, in the same run, drawn smoothly at every step; beside its
// floor in the same run (the four images drawn as the panes show them, into bare images); and
// opening the window over four stored captures as the shelf's compare does: on the cards'
// thumbnails to the first painted frame, then the PNG files read on the pool and put in place.
// Runs on the platform Qt is given (offscreen by default, whose small screen makes small panes).
// As on a 4K screen:
//   tests/e2e/x-session --size 3840x2160 -- env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2
//       taskset -c 0-3 comparison_window_bench [steps] [opens, 0 for none] [WIDTHxHEIGHT]
#include "comparison/ComparedImages.h"
#include "comparison/ComparisonController.h"
#include "comparison/ComparisonPane.h"
#include "comparison/ComparisonSurface.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/MotionImageCache.h"
#include "shelf/store/PosterFile.h"

#include <QApplication>
#include <QScreen>
#include <QFile>
#include <QMap>
#include <QPainter>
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

// A busy picture, as photos and pages are: smooth colour fields (a coarse random grid blown up)
// under per-pixel grain, the same for a seed on every run.
QImage capture(int width, int height, int seed)
{
    quint32 state = 2166136261u ^ quint32(seed * 16777619);
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    QImage coarse(64, 36, QImage::Format_RGB32);
    for (int y = 0; y < coarse.height(); ++y) {
        for (int x = 0; x < coarse.width(); ++x) {
            coarse.setPixel(x, y, next() | 0xFF000000u);
        }
    }
    QImage image = coarse.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 grain = next();
            const auto mix = [grain](int c, int shift) {
                return std::clamp(c + int((grain >> shift) & 63) - 32, 0, 255);
            };
            row[x] = qRgb(mix(qRed(row[x]), 0), mix(qGreen(row[x]), 8), mix(qBlue(row[x]), 16));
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

// Which widgets paint during a step and roughly for how long: from each paint event's start to
// the next one's (the last one's to the end of the step, which includes the flush).
class PaintTally final : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_on) {
            close();
            m_current = QString::fromLatin1(object->metaObject()->className());
            m_since.start();
            ++m_counts[m_current];
        }
        return false;
    }
    void begin() { m_on = true; }
    void end()
    {
        close();
        m_on = false;
    }
    void print(int steps) const
    {
        for (auto it = m_ms.begin(); it != m_ms.end(); ++it) {
            std::printf("    %-32s %5.1f paints, %6.2f ms per step\n", qPrintable(it.key()),
                        double(m_counts[it.key()]) / steps, it.value() / steps);
        }
    }

private:
    void close()
    {
        if (!m_current.isEmpty()) {
            m_ms[m_current] += m_since.nsecsElapsed() / 1e6;
            m_current.clear();
        }
    }
    bool m_on = false;
    QString m_current;
    QElapsedTimer m_since;
    QMap<QString, double> m_ms;
    QMap<QString, int> m_counts;
};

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
    const int opens = std::max(argc > 2 ? std::atoi(argv[2]) : 20, 0);
    int width = 3840;
    int height = 2160;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: comparison_window_bench [steps] [opens] [WIDTHxHEIGHT]\n");
        return 2;
    }
    const QByteArray size = QStringLiteral("%1x%2").arg(width).arg(height).toLatin1();
    QList<QImage> images;
    for (int i = 0; i < 4; ++i) {
        images.append(capture(width, height, i * 40 + 1));
    }

    {
        ComparisonController controller(images, std::nullopt);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        ComparisonSurface& surface = *controller.surface();
        repaintPanes(surface);
        vq::editor::ImageViewport* viewport = surface.pane(0).viewport();
        const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
        std::printf("screen %dx%d, window %dx%d, each pane %dx%d points at %.0fx\n", surface.screen()->size().width(),
                    surface.screen()->size().height(), surface.width(), surface.height(), viewport->width(),
                    viewport->height(), surface.devicePixelRatioF());
        int painted = 0;
        for (int i = 0; i < surface.paneCount(); ++i) {
            QObject::connect(surface.pane(i).canvas(), &vq::editor::ImageCanvas::painted, [&painted] { ++painted; });
        }
        const auto waitForPaints = [&painted, &surface] {
            while (painted < surface.paneCount()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            }
        };
        // As the program draws them (unsmoothed while the wheel turns), then smoothly at every
        // step as before, in the same run.
        for (const bool quick : {true, false}) {
            QList<double> times;
            QList<double> paints;
            QList<double> work;
            QList<double> queued;
            QList<double> blocked;
            long switches = 0;
            PaintTally tally;
            app.installEventFilter(&tally);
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
                if (!quick) {
                    for (int i = 0; i < surface.paneCount(); ++i) {
                        surface.pane(i).canvas()->drawSmoothly();
                    }
                }
                const qint64 zoomed = timer.nsecsElapsed();
                // As the program paints it: the window's next update, flushed to the screen.
                painted = 0;
                tally.begin();
                waitForPaints();
                tally.end();
                times.append(timer.nsecsElapsed() / 1e6);
                paints.append((timer.nsecsElapsed() - zoomed) / 1e6);
                work.append(threadMs() - cpu);
                queued.append(runQueueMs() - waited);
                blocked.append(std::max(0.0, times.last() - work.last() - queued.last()));
                switches += voluntarySwitches() - yielded;
            }
            const char* how =
                quick ? "as drawn (unsmoothed while the wheel turns)" : "smooth at every step (as before)";
            report(QByteArray("wheel step to four repainted panes, 4 x " + size + ", " + how).constData(), times);
            report("  of which the window's update (four panes painted and flushed)", paints);
            report("  main thread's processor time", work);
            report("  main thread runnable but without a processor", queued);
            report("  main thread blocked (the rest)", blocked);
            std::printf("  voluntary switches of the main thread: %.2f per step\n", double(switches) / steps);
            std::printf("  widgets painted in a step (a paint's start to the next one's):\n");
            tally.print(steps);
            app.removeEventFilter(&tally);
            if (quick) {
                // The one smooth repaint once the wheel stops.
                QElapsedTimer settle;
                settle.start();
                painted = 0;
                waitForPaints();
                std::printf("  the smooth repaint once the wheel stops came %.1f ms after the last step\n",
                            settle.nsecsElapsed() / 1e6);
            }
        }

        // The floor: each pane's image drawn smoothly at its fitted size into an image of the
        // pane's device pixels, the four one after the other.
        QList<double> floor;
        const double dpr = surface.devicePixelRatioF();
        for (int run = 0; run < std::max(steps / 4, 10); ++run) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < surface.paneCount(); ++i) {
                const vq::editor::ImageViewport* pane = surface.pane(i).viewport();
                QImage into(pane->size() * dpr, QImage::Format_ARGB32_Premultiplied);
                into.setDevicePixelRatio(dpr);
                const QImage& image = surface.pane(i).displayed();
                const double m =
                    std::min(double(pane->width()) / image.width(), double(pane->height()) / image.height());
                QPainter p(&into);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(QRectF(0, 0, image.width() * m, image.height() * m), image);
            }
            floor.append(timer.nsecsElapsed() / 1e6);
        }
        report("  floor: the four images drawn at their fit into bare images", floor);
        controller.closeImmediately();
    }

    if (opens == 0) {
        return 0;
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
        thumbnails.append(vq::shelf::readPosterThumbnail(file, vq::shelf::imageThumbnailPlan(width, height)));
        sizes.append(QSize(width, height));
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
                return vq::comparison::withReducedCopy(vq::shelf::readPosterImage(files[i]));
            });
            const double ms = decode.nsecsElapsed() / 1e6;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&loaded, &decodes, read, ms] {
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
    report(QByteArray("opening over four stored " + size + " captures to the first painted frame (thumbnails)")
               .constData(),
           firstFrames);
    report("  to the four decoded images painted", wholes);
    report("  of which reading the four files and reducing them on the pool", decodes);
    report("  the main thread's step that puts them in place and repaints", adopts);
    return 0;
}
