#pragma once

// Shared by the editor's window benchmarks: a busy 5120 x 2880 capture, the resident memory and
// percentiles of a list of times.
#include <QImage>
#include <QList>

namespace vq::bench {

// A capture with detail everywhere (no flat areas that a codec or a cache could skip).
QImage patternedCapture(int width, int height);
// The resident memory of this process, in MiB.
double residentMiB();
// The value at fraction (0.5, 0.95) of times, which it sorts.
double percentile(QList<double>& times, double fraction);

} // namespace vq::bench
