// Times pngData beside Qt's own PNG writer (QImageWriter with its default settings) on the same
// screen-sized pictures, and reports the file sizes as counters.
#include "ScreenImages.h"

#include "foundation/Png.h"
#include "foundation/png/PngEncoder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// The values travel as benchmark arguments and also index kPictureNames, so both lists must keep
// the same order.
enum Picture { Interface1080, Photo1080, Interface2160, Photo2160, Busy1080, Busy2160 };

// Makes a picture on first request and keeps it, so the benchmarks share one copy and call this
// ahead of their timed loops. The returned reference stays valid while further pictures are added,
// because std::map does not move its elements. A null busy picture is kept too, so a failed
// attempt is not repeated.
const QImage& picture(int which)
{
    static std::map<int, QImage> made;
    auto it = made.find(which);
    if (it == made.end()) {
        const bool big = which == Interface2160 || which == Photo2160 || which == Busy2160;
        const int w = big ? 3840 : 1920, h = big ? 2160 : 1080;
        const bool photo = which == Photo1080 || which == Photo2160;
        const bool busy = which == Busy1080 || which == Busy2160;
        it = made.emplace(which,
                          busy        ? vq::bench::busyScreen(w, h)
                              : photo ? vq::bench::photoScreen(w, h)
                                      : vq::bench::interfaceScreen(w, h))
                 .first;
    }
    return it->second;
}

const char* const kPictureNames[] = {"interface_1920x1080", "photo_1920x1080", "interface_3840x2160",
                                     "photo_3840x2160",     "busy_1920x1080",  "busy_3840x2160"};

void reportSize(benchmark::State& state, qsizetype bytes)
{
    state.counters["file_bytes"] = double(bytes);
    // The raw size counts once per iteration and is divided by the elapsed time. A 1920x1080
    // picture holds 8,294,400 bytes, so 10 ms per iteration shows as about 829M/s.
    state.counters["MB/s_raw"] =
        benchmark::Counter(double(picture(int(state.range(0))).sizeInBytes()),
                           benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}

void pngData(benchmark::State& state)
{
    const QImage& image = picture(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        bytes = vq::foundation::pngData(image).size();
    }
    state.SetLabel(kPictureNames[state.range(0)]);
    reportSize(state, bytes);
}

void qtDefaultWriter(benchmark::State& state)
{
    const QImage& image = picture(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        // Array and buffer are new in each iteration, so every write starts from an empty file and
        // pays for growing it. The array is declared first because the buffer points to it and
        // must be destroyed before it.
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(image);
        bytes = data.size();
    }
    state.SetLabel(kPictureNames[state.range(0)]);
    reportSize(state, bytes);
}

// Other encoder settings on the 1080p pictures, to show what the chosen defaults trade.
void encoderSettings(benchmark::State& state)
{
    // Arguments 0 to 5 are read by position and must match the order in which settingsGrid lists
    // them. The band size arrives in KiB, so 256 becomes 262,144 bytes.
    const QImage& image = picture(int(state.range(0)));
    vq::foundation::png::EncodeSettings settings;
    settings.filter = vq::foundation::png::FilterRule(state.range(1));
    settings.level = int(state.range(2));
    settings.strategy = int(state.range(3));
    settings.bandBytes = state.range(4) * 1024;
    settings.engine = vq::foundation::png::DeflateEngine(state.range(5));
    qsizetype bytes = 0;
    for (auto _ : state) {
        bytes = vq::foundation::png::encodePng(image, settings)->size();
    }
    state.SetLabel(std::string(kPictureNames[state.range(0)]));
    reportSize(state, bytes);
}

void allPictures(benchmark::internal::Benchmark* b)
{
    for (int p : {Interface1080, Photo1080, Interface2160, Photo2160, Busy1080, Busy2160}) {
        b->Arg(p);
    }
}

// Registers 43 runs for each 1080p picture: five filters times eight engine, level and strategy
// choices, plus three band sizes. It is not a full cross product, which would multiply the running
// time.
void settingsGrid(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"picture", "filter", "level", "strategy", "bandKiB", "engine"});
    using vq::foundation::png::FilterRule;
    const int isal = int(vq::foundation::png::DeflateEngine::isal),
              zlib = int(vq::foundation::png::DeflateEngine::zlib);
    for (int p : {Interface1080, Photo1080, Busy1080}) {
        for (FilterRule f :
             {FilterRule::Sub, FilterRule::Up, FilterRule::Paeth, FilterRule::UpOrSubOrPaeth, FilterRule::AnyOfFive}) {
            for (int level : {1, 3, 6}) {
                b->Args({p, int(f), level, 0, 256, zlib});
            }
            b->Args({p, int(f), 1, 3, 256, zlib}); // Z_RLE
            for (int level : {0, 1, 2, 3}) {
                b->Args({p, int(f), level, 0, 256, isal});
            }
        }
        // Varies the band size alone. The 256 KiB case with the same filter, level and engine
        // already comes from the loop above.
        for (int kib : {64, 1024, 4096}) {
            b->Args({p, int(FilterRule::Up), 1, 0, kib, isal});
        }
    }
}

// Wall-clock time also drives the rate counter; the main thread's CPU time would leave out work
// done on other threads.
BENCHMARK(pngData)->Apply(allPictures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(qtDefaultWriter)->Apply(allPictures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(encoderSettings)->Apply(settingsGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // A platform already set in the environment wins, so the benchmark can also be run against a
    // real display. The choice has to be made before the application object exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
