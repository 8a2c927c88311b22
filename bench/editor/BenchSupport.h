#pragma once

// Shared by the editor's window benchmarks: a private home, a busy 5120 x 2880 capture, the
// resident memory and percentiles of a list of times.
#include <QImage>
#include <QList>
#include <QTemporaryDir>

namespace vq::bench {

// Points HOME and the XDG data, configuration and cache folders at a temporary folder for the
// life of the object: the editor stores its tool settings and saves its files there, never in
// the folders of whoever runs the benchmark. Made before the QApplication.
class PrivateHome {
public:
    PrivateHome();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// A capture with detail everywhere (no flat areas that a codec or a cache could skip).
QImage patternedCapture(int width, int height);
// The resident memory of this process, in MiB.
double residentMiB();
// The value at fraction (0.5, 0.95) of times, which it sorts.
double percentile(QList<double>& times, double fraction);

} // namespace vq::bench
