// Helper of ocr-vs-tesseract.sh.
//   editor_ocr_screenshot make <out.png>                    writes a 1920x1080 screenshot of text
//   editor_ocr_screenshot recognize <in.png> <runs> <out>   recognises it in process (the program's
//       engines stay loaded between runs, as in the running program), prints the first (cold) and
//       the median warm time and the resident memory before, after and once the engines are
//       released, and writes the line boxes as "left top width height text" to <out>
//   editor_ocr_screenshot textmode <in.png> <runs>          opens the image in an editor window and
//       times, for each run, a fresh entry into its text mode until the first recognised lines are
//       selectable and until all are (the first run reads the image and loads the engines, which
//       an opened editor does not hold; later entries show the lines kept from it)
//   editor_ocr_screenshot redact <in.png> <runs>            opens the editor on it and times its
//       smart redaction from the button to the repainted frame with the masks (the first run loads
//       the engines, then the median of the later runs)
// textmode and redact print the editor's resident memory once it is open, before any reading.
#include "OcrFixtures.h"

#include "editor/EditorDocument.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/window/PreviewSurface.h"
#include "foundation/Png.h"
#include "editor/inspect/EditorInspection.h"
#include "editor/window/Editor.h"
#include "platform/Services.h"
#include "platform/TesseractTextRecognizer.h"
#include "platform/TextRecognizer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Waits for the next event, as the program's own event loop does. processEvents with a time limit
// never waits: a loop of it kept a core of the ones the recogniser reads on busy. The tick wakes
// the wait for what changes without an event of this thread.
class EventWait {
public:
    EventWait() { m_tick.start(10); }
    void next() const { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

private:
    QTimer m_tick;
};

// The resident memory of this process, in MiB.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return 0;
}

long long loadedEngines()
{
    auto* tesseract =
        dynamic_cast<vq::platform::TesseractTextRecognizer*>(&vq::platform::service<vq::platform::TextRecognizer>());
    return tesseract ? static_cast<long long>(tesseract->loadedEngines()) : -1;
}

int make(const QString& path)
{
    QFile file(path);
    const QByteArray png = vq::foundation::pngData(ocrScreenshot().image);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size() ? 0 : 1;
}

int recognize(const QString& path, int runs, const QString& out)
{
    const QImage image(path);
    if (image.isNull()) {
        return 1;
    }
    const QStringList languages{QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("en-US")};
    const double before = residentMiB();
    vq::platform::TesseractTextRecognizer recognizer;
    QList<vq::platform::RecognizedTextLine> lines;
    QList<double> times;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        lines = recognizer.recognize(image, languages, {});
        times.append(timer.nsecsElapsed() / 1e6);
    }
    const double cold = times.takeFirst();
    std::sort(times.begin(), times.end());
    std::printf("in-process: first run (engines loading) %.0f ms, median of %d warm runs %.0f ms\n", cold, runs,
                times.isEmpty() ? cold : times[times.size() / 2]);
    const double after = residentMiB();
    recognizer.releaseResources();
    std::printf("resident memory: %.0f MiB before, %.0f MiB after the runs, %.0f MiB once the engines are released\n",
                before, after, residentMiB());
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return 1;
    }
    for (const auto& line : lines) {
        file.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(line.box.left())
                       .arg(line.box.top())
                       .arg(line.box.width())
                       .arg(line.box.height())
                       .arg(line.text)
                       .toUtf8());
    }
    return 0;
}

int redact(const QString& path, int runs)
{
    vq::editor::EditorOpenOptions options;
    options.image = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (options.image.isNull()) {
        return 1;
    }
    auto editor = std::make_unique<vq::editor::Editor>(options);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    std::printf("editor open: %.0f MiB resident, %lld recognition engines loaded\n", residentMiB(), loadedEngines());
    vq::editor::EditorDocument& document = *editor->document();
    QList<double> times;
    qsizetype masks = 0;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        editor->performToolbarAction(QStringLiteral("redact"));
        const EventWait wait;
        while (document.state().smartRects.isEmpty()) {
            wait.next();
            if (timer.elapsed() > 120000) {
                std::fprintf(stderr, "no mask after two minutes\n");
                return 1;
            }
        }
        editor->surface()->canvas()->repaint();
        times.append(timer.nsecsElapsed() / 1e6);
        masks = document.state().smartRects.size();
        editor->performToolbarAction(QStringLiteral("redact")); // the masks come off again
        QCoreApplication::processEvents();
    }
    const double cold = times.takeFirst();
    std::sort(times.begin(), times.end());
    std::printf(
        "editor smart redaction: button to the repainted frame with %lld masks, first run (engines load with it) "
        "%.0f ms, median of %d warm runs %.0f ms\n",
        qlonglong(masks), cold, runs, times.isEmpty() ? cold : times[times.size() / 2]);
    editor->prepareToClose();
    editor.reset();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}

int textMode(const QString& path, int runs)
{
    vq::editor::EditorOpenOptions options;
    options.image = QImage(path);
    if (options.image.isNull()) {
        return 1;
    }
    auto editor = std::make_unique<vq::editor::Editor>(options);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    std::printf("editor open: %.0f MiB resident, %lld recognition engines loaded\n", residentMiB(), loadedEngines());
    // For each entry: to the first selectable line, and to all lines.
    QList<double> firstTimes, times;
    qsizetype lines = 0, firstLines = 0;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        editor->performToolbarAction(QStringLiteral("text"));
        vq::editor::EditorInspection* inspection = editor->inspection();
        std::optional<double> first;
        const EventWait wait;
        while (!inspection->textAnalysisComplete()) {
            if (editor->inspectionMode() != vq::editor::InspectionMode::text) {
                std::fprintf(stderr, "text recognition failed\n");
                return 1;
            }
            if (!first && !inspection->textBlocks().isEmpty()) {
                first = timer.nsecsElapsed() / 1e6;
                if (run == 0) {
                    firstLines = inspection->textBlocks().size();
                }
            }
            wait.next();
        }
        times.append(timer.nsecsElapsed() / 1e6);
        firstTimes.append(first.value_or(times.last()));
        if (run == 0 && !first) {
            firstLines = inspection->textBlocks().size();
        }
        lines = inspection->recognizedText().count(QLatin1Char('\n')) + 1;
        editor->performToolbarAction(QStringLiteral("text")); // out of the mode again
        QCoreApplication::processEvents();
    }
    const double cold = times.takeFirst();
    const double coldFirst = firstTimes.takeFirst();
    std::sort(times.begin(), times.end());
    std::printf("editor text mode, first read (engines load with it): entering it to the first selectable lines (%lld) "
                "%.0f ms, "
                "to all %lld lines %.0f ms\n",
                static_cast<long long>(firstLines), coldFirst, static_cast<long long>(lines), cold);
    std::printf("editor text mode, later entries (lines kept): median of %d %.0f ms, slowest %.0f ms\n", runs,
                times.isEmpty() ? cold : times[times.size() / 2], times.isEmpty() ? cold : times.last());
    editor->prepareToClose();
    editor.reset();
    QThreadPool::globalInstance()->waitForDone();
    vq::platform::service<vq::platform::TextRecognizer>().releaseResources();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("make")) {
        return make(args[2]);
    }
    if (args.size() == 5 && args[1] == QLatin1String("recognize")) {
        return recognize(args[2], args[3].toInt(), args[4]);
    }
    if (args.size() == 4 && args[1] == QLatin1String("textmode")) {
        return textMode(args[2], args[3].toInt());
    }
    if (args.size() == 4 && args[1] == QLatin1String("redact")) {
        return redact(args[2], args[3].toInt());
    }
    std::fprintf(stderr,
                 "usage: editor_ocr_screenshot make <out.png> | recognize <in.png> <runs> <out> | textmode <in.png> "
                 "<runs> | redact <in.png> <runs>\n");
    return 2;
}
