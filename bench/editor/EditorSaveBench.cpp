// Helper of save-vs-convert.sh: the editor's save of an edited 5120 x 2880 capture, from the
// Ctrl+S key press to the file in the screenshot folder.
//   editor_save_bench <pixels.rgba> [runs]
// Saves into a private home it makes; writes the edited image's pixels (RGBA, 8 bits) to
// <pixels.rgba> so that the script can give the reference tool the very same image.
#include "BenchSupport.h"

#include "editor/EditorDocument.h"
#include "editor/ImageMemory.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/window/Editor.h"
#include "editor/window/PreviewSurface.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThreadPool>

#include <cstdio>

namespace {

using namespace vq;

// Counts matching files anywhere under home with a fresh walk on each call. The caller compares
// two counts, so it needs neither the folder nor the new file's name.
int savedFiles(const QString& home)
{
    int count = 0;
    QDirIterator it(home, {QStringLiteral("Shot_*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor_save_bench <pixels.rgba> [runs]\n");
        return 2;
    }
    // Declared first, so it is destroyed last, after the editor and the application object.
    const bench::PrivateHome home;
    // A platform chosen by the caller wins. The variable has to be set before QApplication is
    // constructed, which is when Qt reads it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // As the program does at start-up.
    vq::editor::keepImageMemoryForReuse();
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    auto editor = bench::openPatternedEditor(5120, 2880);

    // The edit: a box drawn with the box tool.
    editor::ImageCanvas* canvas = editor->surface()->canvas();
    editor->performToolbarAction(QStringLiteral("annot"));
    editor->performToolbarAction(QStringLiteral("rect"));
    const QPointF centre(canvas->width() / 2.0, canvas->height() / 2.0);
    // Opposite corners lie 100 across and 60 down from the centre, so the box spans 200 x 120 in
    // canvas coordinates.
    bench::sendMouse(canvas, QEvent::MouseButtonPress, centre - QPointF(100, 60), Qt::LeftButton);
    bench::sendMouse(canvas, QEvent::MouseMove, centre + QPointF(100, 60), Qt::LeftButton);
    bench::sendMouse(canvas, QEvent::MouseButtonRelease, centre + QPointF(100, 60), Qt::NoButton);
    editor->performToolbarAction(QStringLiteral("done"));
    // Exactly one history entry shows that the box became an edit; otherwise the runs would time
    // the save of an unedited image.
    if (editor->document()->history().size() != 1) {
        std::fprintf(stderr, "the box was not drawn\n");
        return 1;
    }
    QFile pixels(QString::fromLocal8Bit(argv[1]));
    // Four bytes a pixel leave no padding at the row ends, so the buffer can be written in one
    // piece: 5120 x 2880 x 4 = 58,982,400 bytes.
    const QImage edited = editor->document()->displayed().convertToFormat(QImage::Format_RGBA8888);
    if (!pixels.open(QIODevice::WriteOnly)
        || pixels.write(reinterpret_cast<const char*>(edited.constBits()), edited.sizeInBytes())
            != edited.sizeInBytes()) {
        std::fprintf(stderr, "could not write the pixels\n");
        return 1;
    }
    pixels.close();

    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        // Taken before the timer starts and again for each run, since files of earlier runs stay:
        // with two there already, the wait ends when the count is no longer 2.
        const int before = savedFiles(home.path());
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
        editor->keys().handleKeyDown(&press);
        // Events must be processed here for the editor's queued work on this thread to go on. The
        // repeated folder walks are part of the measured time.
        while (savedFiles(home.path()) == before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timer.elapsed() > 60000) {
                std::fprintf(stderr, "no file after a minute\n");
                return 1;
            }
        }
        times.append(timer.nsecsElapsed() / 1e6);
    }
    // The minimum and maximum printed below are the first and last elements, which holds only once
    // this call has left the list in ascending order. Keep it ahead of them.
    const double median = bench::percentile(times, 0.5);
    QDirIterator it(home.path(), {QStringLiteral("Shot_*.png")}, QDir::Files, QDirIterator::Subdirectories);
    const qint64 bytes = it.hasNext() ? QFileInfo(it.next()).size() : 0;
    std::printf("editor save, edited 5120x2880: Ctrl+S to the file on disk, median of %d runs %.0f ms (min %.0f, max "
                "%.0f; %lld bytes)\n",
                runs, median, times.first(), times.last(), qlonglong(bytes));
    // The editor goes first, then the pool's remaining tasks are waited for, all while the private
    // home still exists.
    editor->prepareToClose();
    editor.reset();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
