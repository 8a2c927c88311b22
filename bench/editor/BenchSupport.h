#pragma once

// Shared by the editor's window benchmarks: a private home, a busy 5120 x 2880 capture, an
// editor opened on it, synthetic mouse events, the resident memory and percentiles of a list of
// times.
#include <QEvent>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QTemporaryDir>

#include <memory>

class QWidget;

namespace vq::editor {
class Editor;
} // namespace vq::editor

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
// An editor on a patterned capture of that size, settled: its off-thread preparation done and
// its queued work run, as after the window's first frame. Needs the QApplication.
std::unique_ptr<editor::Editor> openPatternedEditor(int width, int height);
// A left-button mouse event sent straight to target, at a point in its own coordinates.
void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons);
// The resident memory of this process, in MiB.
double residentMiB();
// The value at fraction (0.5, 0.95) of times, which it sorts.
double percentile(QList<double>& times, double fraction);

} // namespace vq::bench
