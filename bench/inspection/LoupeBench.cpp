// The colour pickers' work per pointer move on a 4K still: reading the colour and its 7 x 7
// neighbourhood and repainting the loupe (its widget size, design scale). And the one-off cost of
// preparing the still's sampler when a pick starts.

#include "inspection/ColorLoupe.h"
#include "inspection/PixelSampler.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

namespace {

QImage still4K()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
        }
    }
    return image;
}

void BM_LoupePointerMove(benchmark::State& state)
{
    const vq::inspection::PixelSampler sampler = vq::inspection::PixelSampler::fromImage(still4K());
    QImage target(int(vq::inspection::ColorLoupe::kDesignWidth), int(vq::inspection::ColorLoupe::kDesignHeight),
                  QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        const double x = (step * 37) % 3840 + 0.5, y = (step * 53) % 2160 + 0.5;
        ++step;
        const auto colour = sampler.color(x, y);
        const QImage grid = sampler.grid(x, y);
        target.fill(Qt::transparent);
        QPainter p(&target);
        vq::inspection::ColorLoupe::draw(p, colour, grid);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_SamplerFromStill(benchmark::State& state)
{
    const QImage still = still4K();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vq::inspection::PixelSampler::fromImage(still).pixels.size());
    }
}

BENCHMARK(BM_LoupePointerMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SamplerFromStill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
