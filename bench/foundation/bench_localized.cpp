// Cost of localized(): the cache hit that menus and labels pay every time they are built, and
// the placeholder filling of texts with arguments.
#include "foundation/Localized.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

static void LocalizedCacheHit(benchmark::State& state)
{
    const QString key = QStringLiteral("剪贴板写入失败，请重试复制");
    for (auto _ : state) {
        benchmark::DoNotOptimize(vq::foundation::localized(key));
    }
}
BENCHMARK(LocalizedCacheHit);

static void LocalizedWithArguments(benchmark::State& state)
{
    const QString key = QStringLiteral("框选截图 {0} × {1}");
    const QVariantList args{1440, 900.0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(vq::foundation::localized(key, args));
    }
}
BENCHMARK(LocalizedWithArguments);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
