// The editor's canvas on a 5120 x 2880 capture: each pointer move of a pen stroke to the
// repainted preview (p50 and p95 over many moves), and one box's commit from the release to the
// repainted frame that shows it burned into the image.
//   editor_canvas_bench [moves]   (offscreen by default; under X with QT_QPA_PLATFORM=xcb)
#include "BenchSupport.h"

#include "editor/EditorDocument.h"
#include "editor/ImageMemory.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/window/Editor.h"
#include "editor/window/ImageViewport.h"
#include "editor/window/PreviewSurface.h"
#include "platform/Services.h"
#include "platform/TesseractTextRecognizer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QThreadPool>

#include <cmath>
#include <ctime>
#include <sys/resource.h>
#include <cstdio>

using namespace vq;

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // As the program does at start-up.
    vq::editor::keepImageMemoryForReuse();
    const int moves = argc > 1 ? std::atoi(argv[1]) : 400;
    auto editor = bench::openPatternedEditor(5120, 2880);
    // The text recognition engines the editor asks for when it opens are made on a thread of
    // their own; by the time a hand has drawn a stroke they are ready, and they are not what
    // is measured here.
    if (auto* tesseract =
            dynamic_cast<platform::TesseractTextRecognizer*>(&platform::service<platform::TextRecognizer>())) {
        tesseract->waitUntilPrepared();
    }
    editor::ImageCanvas* canvas = editor->surface()->canvas();
    canvas->repaint();
    std::printf("machine: load average %s", qPrintable(QString::fromLatin1([] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    return f.open(QIODevice::ReadOnly) ? f.readLine() : QByteArray("?\n");
                }())));

    // A pen stroke: a wobbly circle, as a hand draws one.
    editor->performToolbarAction(QStringLiteral("annot"));
    editor->performToolbarAction(QStringLiteral("pen"));
    const QPointF centre(canvas->width() / 2.0, canvas->height() / 2.0);
    const double radius = std::min(canvas->width(), canvas->height()) / 3.0;
    const auto onCircle = [&](int i) {
        const double a = 2 * M_PI * i / 120.0;
        const double r = radius * (1 + 0.04 * std::sin(7 * a));
        return centre + QPointF(r * std::cos(a), r * std::sin(a));
    };
    bench::sendMouse(canvas, QEvent::MouseButtonPress, onCircle(0), Qt::LeftButton);
    QList<double> times;
    for (int i = 1; i <= moves; ++i) {
        QElapsedTimer timer;
        timer.start();
        bench::sendMouse(canvas, QEvent::MouseMove, onCircle(i), Qt::LeftButton);
        canvas->repaint();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    const qsizetype points = canvas->points().size();
    bench::sendMouse(canvas, QEvent::MouseButtonRelease, onCircle(moves), Qt::NoButton);
    QCoreApplication::processEvents();
    const double p50 = bench::percentile(times, 0.5);
    std::printf("pen stroke, 5120x2880, %d moves (%lld points at the end): pointer move to repainted preview "
                "p50 %.2f ms, p95 %.2f ms, max %.2f ms\n",
                moves, qlonglong(points), p50, bench::percentile(times, 0.95), times.last());

    // Box commits: press, one drag, then the timed release.
    editor->performToolbarAction(QStringLiteral("rect"));
    QList<double> commits;
    QList<long> faults;
    QList<long> mainFaults;
    // The whole process's (the pool's spares included) and the main thread's own.
    const auto minorFaults = [](int who) {
        rusage usage{};
        getrusage(who, &usage);
        return usage.ru_minflt;
    };
    // The main thread's own processor time: what a commit costs whatever else the machine runs.
    const auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    QList<double> commitCpu;
    for (int i = 0; i < 15; ++i) {
        // What the event loop runs between two boxes: the reduction of the last image and its
        // callback, which hold that image; without them no image is ever let go and every
        // commit pays for fresh memory, which the program's own loop never does.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        const QPointF from = centre + QPointF(-200 + i * 10, -120);
        const QPointF to = centre + QPointF(180 + i * 10, 140);
        bench::sendMouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
        bench::sendMouse(canvas, QEvent::MouseMove, to, Qt::LeftButton);
        canvas->repaint();
        const qint64 before = editor->document()->displayed().cacheKey();
        const long faultsBefore = minorFaults(RUSAGE_SELF);
        const long mainFaultsBefore = minorFaults(RUSAGE_THREAD);
        const double cpuBefore = threadMs();
        QElapsedTimer timer;
        timer.start();
        bench::sendMouse(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
        canvas->repaint();
        commits.append(timer.nsecsElapsed() / 1e6);
        commitCpu.append(threadMs() - cpuBefore);
        mainFaults.append(minorFaults(RUSAGE_THREAD) - mainFaultsBefore);
        faults.append(minorFaults(RUSAGE_SELF) - faultsBefore);
        // The history keeps a bounded number of bytes, so its length stops growing: the shown
        // image is the mark of a commit.
        if (editor->document()->displayed().cacheKey() == before) {
            std::printf("a box was not committed\n");
            return 1;
        }
    }
    // Each undo entry after the first keeps only the pixels its box covered.
    std::printf("box commits in order (ms):");
    for (double t : commits) {
        std::printf(" %.0f", t);
    }
    std::printf("\n");
    std::printf("main thread processor time per box commit (ms):");
    for (double t : commitCpu) {
        std::printf(" %.0f", t);
    }
    std::printf("\n");
    // Fresh pages are what made the first commits slow: each costs a page fault.
    std::printf("page faults per box commit, main thread:");
    for (long f : mainFaults) {
        std::printf(" %ld", f);
    }
    std::printf("\npage faults per box commit, whole process:");
    for (long f : faults) {
        std::printf(" %ld", f);
    }
    std::printf("\n");
    const double commitP50 = bench::percentile(commits, 0.5);
    std::printf("box commit, 5120x2880, %lld boxes: release to repainted frame p50 %.2f ms, p95 %.2f ms, max %.2f ms\n",
                qlonglong(commits.size()), commitP50, bench::percentile(commits, 0.95), commits.last());
    std::fflush(stdout);

    // Undo of steps that kept only their covered pixels: each rebuilds a whole image. Small
    // boxes first (their steps keep patches), then as many undos, each timed to its frame.
    for (int i = 0; i < 5; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        const QPointF from = centre + QPointF(-40 + i * 12, -30);
        bench::sendMouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
        bench::sendMouse(canvas, QEvent::MouseMove, from + QPointF(30, 20), Qt::LeftButton);
        bench::sendMouse(canvas, QEvent::MouseButtonRelease, from + QPointF(30, 20), Qt::NoButton);
        canvas->repaint();
    }
    const qsizetype covered = editor->document()->history().coveredCount();
    QList<double> undos;
    QList<long> undoFaults;
    for (int i = 0; i < 5; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        const long before = minorFaults(RUSAGE_THREAD);
        QElapsedTimer timer;
        timer.start();
        editor->performToolbarAction(QStringLiteral("undo"));
        canvas->repaint();
        undos.append(timer.nsecsElapsed() / 1e6);
        undoFaults.append(minorFaults(RUSAGE_THREAD) - before);
    }
    std::printf("undo of %lld steps keeping patches (ms):", qlonglong(covered));
    for (double t : undos) {
        std::printf(" %.0f", t);
    }
    std::printf("; page faults, main thread:");
    for (long f : undoFaults) {
        std::printf(" %ld", f);
    }
    std::printf("\n");
    std::fflush(stdout);
    editor->prepareToClose();
    editor.reset();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
