// Re-rendering an edited 2880x1800 screenshot after one change: 30 smart masks and notes
// (the notes drawn as filled callouts, standing in for the notes unit's drawing).
#include "editor/EditorState.h"
#include "editor/ImageMemory.h"
#include "editor/RenderPasses.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

namespace {

using namespace vq;
using namespace vq::editor;

// Lays dark bars of 520 by 14 pixels on a light ground: 50 rows, 36 pixels apart, in four columns
// starting at x 40, 740, 1440 and 2140. The first fill has to cover the whole image, because
// QImage leaves new pixels uninitialised.
QImage screenshot()
{
    QImage image(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(242, 244, 250));
    for (int y = 0; y < 1800; y += 36) {
        for (int x = 40; x < 2800; x += 700) {
            painter.fillRect(x, y + 10, 520, 14, QColor(40, 40, 46));
        }
    }
    return image;
}

EditorState editedState(MaskStyle style)
{
    EditorState state;
    state.source = screenshot();
    state.smartStyle = style;
    for (int i = 0; i < 30; ++i) {
        // Five columns by six rows, with widths cycling through 180, 220 and 260. Mask 29 starts
        // at x 2300, y 1440 and ends at 2560 by 1466, still inside the screenshot.
        state.smartRects.append(QRectF(60 + (i % 5) * 560, 40 + (i / 5) * 280, 180 + (i % 3) * 40, 26));
    }
    for (int i = 0; i < 4; ++i) {
        annotations::NoteAnnotation note;
        note.id = QUuid::createUuid();
        note.origin = QPointF(300 + i * 600, 900);
        note.text = QStringLiteral("注释 %1 · a note over the screenshot").arg(i);
        note.fontSize = 28;
        note.textColor = Qt::white;
        note.leaderColor = QColor(255, 80, 60);
        note.tip = QPointF(200 + i * 600, 700);
        state.notes.append(note);
    }
    return state;
}

void renderAfterOneChange(benchmark::State& run, MaskStyle style)
{
    // Built before the loop, so drawing the screenshot is not part of the timing.
    EditorState state = editedState(style);
    int step = 0;
    for (auto _ : run) {
        // The masks take turns, so two consecutive renders never get the same rectangles. The
        // shifts add up: each mask has moved one pixel after 30 iterations.
        state.smartRects[step % 30].translate(1, 0); // the one change
        ++step;
        QImage rendered = state.render();
        // constBits() reads the pointer without detaching, where bits() could add a deep copy to
        // the measured time.
        benchmark::DoNotOptimize(rendered.constBits());
    }
}

void BM_RenderBlackMasksAndNotes(benchmark::State& run)
{
    renderAfterOneChange(run, MaskStyle::black);
}
void BM_RenderMosaicMasksAndNotes(benchmark::State& run)
{
    renderAfterOneChange(run, MaskStyle::mosaic);
}

BENCHMARK(BM_RenderBlackMasksAndNotes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderMosaicMasksAndNotes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication is constructed, since that is when the platform plugin is
    // chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does at start-up.
    vq::editor::keepImageMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
