/*
 * Gives the editor benchmarks a private home, a repeatable image, a settled editor and their
 * measurements; PrivateHome has to come first, because it works by changing the process's
 * environment.
 */
#include "BenchSupport.h"

#include "editor/window/Editor.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QThreadPool>

#include <algorithm>

namespace vq::bench {

PrivateHome::PrivateHome()
{
    if (!m_dir.isValid()) {
        qFatal("no temporary folder for the benchmark's private home: %s", qPrintable(m_dir.errorString()));
    }
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/.cache")));
}

QImage patternedCapture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Each channel wraps at 256: x = 37 gives red 259 & 255 = 3. qRgb sets full alpha, so
            // the values are already valid as premultiplied.
            row[x] = qRgb((x * 7) & 255, (y * 3) & 255, ((x ^ y) * 5) & 255);
        }
    }
    return image;
}

std::unique_ptr<editor::Editor> openPatternedEditor(int width, int height)
{
    editor::EditorOpenOptions options;
    options.image = patternedCapture(width, height);
    auto editor = std::make_unique<editor::Editor>(options);
    // Drops this function's own hold on the pixels.
    options.image = QImage();
    // Pool work finishes first, so that what it queued for the main thread is there for
    // processEvents to run.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    return editor;
}

void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // The kernel gives this figure in kB: 204800 becomes 200 MiB.
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    return 0;
}

double percentile(QList<double>& times, double fraction)
{
    if (times.isEmpty()) {
        return 0;
    }
    // Sorts the caller's list, so afterwards last() is the maximum and the order of the runs is
    // lost.
    std::sort(times.begin(), times.end());
    // With 15 times, 0.5 picks index 7 and 0.95 index 14; the clamp keeps a fraction of 1 inside
    // the list.
    return times[std::min<qsizetype>(times.size() - 1, qsizetype(times.size() * fraction))];
}

} // namespace vq::bench
