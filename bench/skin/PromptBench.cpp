// Prompts and labels are tokenized, measured and drawn on every display with nothing cached:
// these show what one display costs.
#include "skin/HUDLabel.h"
#include "skin/OverlayPromptLayer.h"
#include "skin/OverlayPromptRenderer.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// Shared by the four prompt benchmarks, so their figures all describe the same text; changing it
// shifts all four.
const QString kPrompt =
    QString::fromUtf8("拖动测量（靠近边缘自动磁吸 · ⌘ 取消）· 空格锚定窗口 · Shift 横/竖 · Esc 退出");

void tokenize(benchmark::State& state)
{
    for (auto _ : state) {
        // Without DoNotOptimize the compiler could drop work whose result nobody reads.
        benchmark::DoNotOptimize(vq::skin::prompt::tokenize(kPrompt));
    }
}
BENCHMARK(tokenize);

void preferredWidth(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(vq::skin::prompt::preferredWidth(kPrompt, 12.5, 500));
    }
}
BENCHMARK(preferredWidth);

void paintPrompt(benchmark::State& state)
{
    // 1440 x 120 pixels; with the ratio of 2 below, painting coordinates span 720 x 60.
    QImage image(QSize(720, 60) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    vq::skin::OverlayPromptLayer layer;
    layer.setString(kPrompt);
    // Measured once before the loop, so the benchmark itself adds no width call to the timed
    // painting.
    const double width = layer.preferredWidth(700);
    for (auto _ : state) {
        // A new painter each pass puts its begin and end in the timing; the image is not cleared,
        // so passes draw over one another.
        QPainter painter(&image);
        layer.paint(painter, QRectF(10, 10, width, 34));
    }
}
BENCHMARK(paintPrompt)->Unit(benchmark::kMicrosecond);

void drawRow(benchmark::State& state)
{
    QImage image(QSize(720, 60) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        QPainter painter(&image);
        vq::skin::prompt::draw(kPrompt, true, painter, QRectF(10, 10, 600, 34), 12.5);
    }
}
BENCHMARK(drawRow)->Unit(benchmark::kMicrosecond);

void setLabelText(benchmark::State& state)
{
    // One label takes the same text every pass, so an early return for unchanged text would empty
    // this measurement.
    vq::skin::HUDLabel label;
    for (auto _ : state) {
        label.setText("已保存到 图片/Vorquell/Screenshots · 点按在文件夹中显示 · 拖出可直接分享给其他应用", false,
                      false, std::nullopt, 240);
    }
}
BENCHMARK(setLabelText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin on construction; a non-empty
    // setting is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
