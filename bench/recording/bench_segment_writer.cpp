// The capture thread's share of a frame: converting BGRX pixels into the encoder's frame and
// queueing it (writeVideo), at the two benchmark sizes. The encoder runs on its own thread.
#include "recording/media/SegmentWriter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

static void writeVideo(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    QTemporaryDir dir;
    vq::recording::SegmentWriterSettings settings;
    settings.path = dir.filePath("segment_000.mp4");
    settings.width = width;
    settings.height = height;
    settings.framesPerSecond = 60;
    auto writer = vq::recording::SegmentWriter::open(settings);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    int64_t frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < pixels.size(); i += 4096) {
            pixels[i] = uint8_t(frame + i);
        }
        writer->writeVideo(pixels.data(), width * 4, width, height, frame++);
    }
    writer->finish();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(writeVideo)->Args({1920, 1080})->Args({2560, 1440})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

BENCHMARK_MAIN();
