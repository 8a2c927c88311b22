// Burning notes and watermarks into a large screenshot, as the editor does on every commit.
#include "annotations/NoteDrawing.h"
#include "annotations/NoteImageCache.h"
#include "annotations/NoteTextLayout.h"
#include "annotations/WatermarkDrawing.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace vq;
using namespace vq::annotations;

namespace {

QList<NoteAnnotation> twentyNotes()
{
    const QStringList texts{
        QStringLiteral("Build passed on all targets"),
        QStringLiteral("这里的按钮颜色不对，请检查设计稿"),
        QStringLiteral("Spacing is 12 px here,\nshould be 16 px"),
        QStringLiteral("登录后跳转到首页，而不是设置页面"),
        QStringLiteral("Typo: \"recieve\""),
    };
    QList<NoteAnnotation> notes;
    for (int i = 0; i < 20; ++i) {
        NoteAnnotation note;
        note.id = QUuid::createUuid();
        note.text = texts[i % texts.size()];
        note.fontSize = 36 + (i % 3) * 10;
        note.origin = QPointF(80 + (i % 4) * 680, 60 + (i / 4) * 340);
        note.textColor = i % 5 == 4 ? QColor(0x1C, 0x1E, 0x22) : QColor(Qt::white);
        note.leaderColor = QColor(0xFF, 0x6B, 0x6B);
        if (i % 2 == 0) {
            note.tip = QPointF(note.origin.x() + 500, note.origin.y() + 260);
        }
        notes.append(note);
    }
    return notes;
}

QImage screenshot()
{
    QImage image(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 240, 246));
    return image;
}

// Warm caches: the steady state while the editor re-renders after a change elsewhere.
void BM_DrawTwentyNotesWarm(benchmark::State& state)
{
    const QImage source = screenshot();
    const QList<NoteAnnotation> notes = twentyNotes();
    // Drawn over the same image each time: the cost is the same, without a 20 MB copy per run.
    QImage target = source;
    drawNotes(target, notes); // warms the cache
    for (auto _ : state) {
        drawNotes(target, notes);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_DrawTwentyNotesWarm)->Unit(benchmark::kMillisecond);

// Cold: every layout and note drawing made anew (the first render after opening an image).
void BM_DrawTwentyNotesCold(benchmark::State& state)
{
    const QImage source = screenshot();
    const QList<NoteAnnotation> notes = twentyNotes();
    QImage target = source;
    for (auto _ : state) {
        state.PauseTiming();
        NoteTextLayout::clearCache();
        NoteImageCache::clear();
        state.ResumeTiming();
        drawNotes(target, notes);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_DrawTwentyNotesCold)->Unit(benchmark::kMillisecond);

void BM_TiledTextWatermark(benchmark::State& state)
{
    const QImage source = screenshot();
    WatermarkMark mark;
    mark.content.text = QStringLiteral("Vorquell · 内部资料");
    mark.content.color = {0x4C, 0x53, 0x5E};
    mark.position = WatermarkPosition::tiled;
    QImage target = source;
    for (auto _ : state) {
        QPainter painter(&target);
        drawWatermark(painter, mark, target.width(), target.height());
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_TiledTextWatermark)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
