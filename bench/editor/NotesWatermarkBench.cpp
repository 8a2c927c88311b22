// The editor window with a 5120 x 2880 capture: a key typed into a note to the repainted frame,
// and a tiled watermark's re-render after a step of the size slider's drag (p50 and p95 over
// many steps). Runs on the platform Qt is given (offscreen by default), in a private home: the
// watermark's settings are stored as they change.
#include "BenchSupport.h"
#include "annotations/NoteInput.h"
#include "annotations/NoteInteraction.h"
#include "annotations/NotePreview.h"
#include "annotations/WatermarkOverlay.h"
#include "editor/canvas/ImageCanvas.h"
#include "editor/notes/EditorNotes.h"
#include "editor/watermark/WatermarkMode.h"
#include "editor/window/Editor.h"
#include "editor/window/PreviewSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>

namespace {

void report(const char* what, QList<double> times)
{
    const double p50 = vq::bench::percentile(times, 0.5);
    std::printf("%s, 5120x2880, %lld steps: p50 %.2f ms, p95 %.2f ms, max %.2f ms\n", what,
                static_cast<long long>(times.size()), p50, vq::bench::percentile(times, 0.95), times.last());
}

} // namespace

int main(int argc, char** argv)
{
    const vq::bench::PrivateHome home;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::atoi(argv[1]) : 200;
    vq::editor::EditorOpenOptions options;
    options.image = vq::bench::patternedCapture(5120, 2880);
    auto editor = std::make_unique<vq::editor::Editor>(options);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    vq::editor::ImageCanvas* canvas = editor->surface()->canvas();
    canvas->repaint();

    // Typing: each key lands in the note and the canvas repaints the bubble's area.
    editor->performToolbarAction(QStringLiteral("note"));
    vq::annotations::NoteInteraction& notes = editor->notes()->interaction();
    vq::annotations::NotePreview* preview = notes.preview();
    QList<double> typing;
    const QString text = QStringLiteral("The build passed on every target 这里的按钮颜色不对 ");
    for (int i = 0; i < steps; ++i) {
        if (i % 120 == 119) {
            preview->input()->setText(QString()); // keeps the bubble a few lines high
        }
        QElapsedTimer timer;
        timer.start();
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(text[i % text.size()]));
        QCoreApplication::sendEvent(preview->input(), &key);
        canvas->repaint(preview->geometry().adjusted(-4, -4, 4, 4));
        typing.append(timer.nsecsElapsed() / 1e6);
    }
    report("key press to repainted note", typing);
    notes.cancelDraft();

    // A tiled watermark: each step of the size slider redraws the whole preview.
    editor->performToolbarAction(QStringLiteral("done"));
    editor->performToolbarAction(QStringLiteral("wm"));
    vq::editor::WatermarkMode* mode = editor->watermarkMode();
    mode->setPosition(vq::annotations::WatermarkPosition::tiled);
    canvas->repaint();
    QList<double> tiling;
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer timer;
        timer.start();
        mode->setScale(false, false, true, 1.0 + 0.01 * (i % 50));
        canvas->repaint();
        tiling.append(timer.nsecsElapsed() / 1e6);
    }
    report("tiled watermark size step to repainted frame", tiling);

    // A drag across the image once the mark is tiled: each step repaints with the hover point.
    QList<double> dragging;
    mode->handlePointer(1, QPointF(1000, 1000));
    for (int i = 0; i < steps; ++i) {
        const QPointF at(1000 + 7 * (i % 300), 1000 + 3 * (i % 300));
        QElapsedTimer timer;
        timer.start();
        mode->handlePointer(6, at);
        mode->overlay()->setHoverPoint(at);
        canvas->repaint();
        dragging.append(timer.nsecsElapsed() / 1e6);
    }
    mode->handlePointer(2, QPointF(1000, 1000));
    report("tiled watermark drag step to repainted frame", dragging);
    mode->cancel();
    editor->prepareToClose();
    editor.reset();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
