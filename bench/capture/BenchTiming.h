#pragma once

#include <QEvent>
#include <QObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include <time.h>

namespace vq::bench {

// Puts the median and the 95th percentile of the samples (milliseconds) on the benchmark's
// counters, named with the prefix.
inline void reportPercentiles(benchmark::State& state, std::vector<double>& ms, const char* prefix = "")
{
    if (ms.empty()) {
        return;
    }
    std::sort(ms.begin(), ms.end());
    state.counters[std::string(prefix) + "p50_ms"] = ms[ms.size() / 2];
    state.counters[std::string(prefix) + "p95_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
}

// CPU time of the calling thread, in milliseconds: apart from wall time, it leaves out waiting
// for a free core.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Counts the paints, to show that each measured move includes its repaint.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace vq::bench
