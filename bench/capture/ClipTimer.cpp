// capture_clip_timer <runs> hotkey | <command> [args...]
// Presses Ctrl+Alt+F with XTest (hotkey) or runs the command, <runs> times; each time measures
// until the clipboard has changed owner and a complete image/png has been read from it. A press
// is timed from the moment its F key is sent (the key that completes the hot key; Ctrl and Alt
// are already down), a command from its start (the command is the user's action). Prints one line
// per run in milliseconds (to the owner change, then to the PNG read; for a hot key also the
// press's moment in seconds on the clock of the program's timing log, to line its steps up), then
// "median <ms> p95 <ms> bytes <last PNG size> owner <median ms to the owner change>".
// The owner change arrives as an XFixes selection event (no polling); the read is Qt's ordinary
// TARGETS then image/png conversion, the same for every tool timed. VQ_PRESS_GAP_MS sets the pause
// after each PNG is read, before the next press (300 by default: the previous capture's flash and
// toast are then still on the screen, and the next capture takes them off first).
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QProcess>
#include <QTimer>

#include "XTestKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// The clock of the program's own log lines (QT_MESSAGE_PATTERN's %{time boot}), finer.
double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: capture_clip_timer <runs> hotkey | <command> [args...]\n");
        return 2;
    }
    const int runs = args[1].toInt();
    const QString program = args[2];
    const QStringList programArgs = args.mid(3);
    const bool hotkey = program == QLatin1String("hotkey") && programArgs.isEmpty();
    benchkeys::XTestKeyboard keyboard;
    if (hotkey && !keyboard.ok()) {
        std::fprintf(stderr, "no X display for XTest\n");
        return 1;
    }
    const int gapMs =
        qEnvironmentVariableIsSet("VQ_PRESS_GAP_MS") ? qEnvironmentVariableIntValue("VQ_PRESS_GAP_MS") : 300;
    QClipboard* clipboard = QGuiApplication::clipboard();
    QList<double> times;
    QList<double> ownerTimes;
    qsizetype bytes = 0;
    for (int i = 0; i < runs; ++i) {
        QEventLoop loop;
        bool changed = false;
        double ownerMs = 0;
        double pressAt = 0;
        QElapsedTimer clock;
        auto connection = QObject::connect(clipboard, &QClipboard::dataChanged, &loop, [&] {
            changed = true;
            ownerMs = clock.nsecsElapsed() / 1e6;
            loop.quit();
        });
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (hotkey) {
            keyboard.chord({0xffe3 /* Control_L */, 0xffe9 /* Alt_L */, 'f'}, [&] {
                clock.start();
                pressAt = monotonicSeconds();
            });
        } else {
            clock.start();
            process.start(program, programArgs);
        }
        timeout.start(20000);
        loop.exec();
        QObject::disconnect(connection);
        if (!changed) {
            std::fprintf(stderr, "run %d: the clipboard did not change\n", i + 1);
            return 1;
        }
        const QByteArray png = clipboard->mimeData()->data(QStringLiteral("image/png"));
        const double ms = clock.nsecsElapsed() / 1e6;
        if (png.size() < 8 || !png.startsWith("\x89PNG")) {
            std::fprintf(stderr, "run %d: no PNG on the clipboard\n", i + 1);
            return 1;
        }
        bytes = png.size();
        times.append(ms);
        ownerTimes.append(ownerMs);
        std::printf("run %d %.1f %.1f press %.4f\n", i + 1, ownerMs, ms, pressAt);
        std::fflush(stdout);
        if (!hotkey) {
            process.waitForFinished(20000);
        }
        QEventLoop settle; // let the owner finish its turn before the next press
        QTimer::singleShot(gapMs, &settle, &QEventLoop::quit);
        settle.exec();
    }
    std::sort(times.begin(), times.end());
    std::sort(ownerTimes.begin(), ownerTimes.end());
    const double median = times[times.size() / 2];
    const double p95 = times[std::min<qsizetype>(times.size() - 1, qsizetype(std::ceil(times.size() * 0.95)) - 1)];
    std::printf("median %.1f p95 %.1f bytes %lld owner %.1f\n", median, p95, static_cast<long long>(bytes),
                ownerTimes[ownerTimes.size() / 2]);
    return 0;
}
