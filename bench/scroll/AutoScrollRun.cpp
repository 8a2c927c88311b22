// A scrolling capture of a 20-screen page at 1920 x 1080 with automatic scrolling, on the real
// clock: the time from Space to the delivered long image against the time the steps' own waits
// take (the wheel train and the settle of the speed, per step), and the peak memory the capture
// adds against the bytes of the long image. The page is a synthetic one with a fixed header and
// footer; a frame is its slice at the scroll position, and the wheel moves that position. Return
// is pressed as soon as the page's last row has been joined, as a person watching it would.
//   bench_scroll_auto [speed 0-3, default 1] [runs, default 3]
#include "SyntheticPage.h"

#include "platform/FakePointer.h"
#include "platform/FakeSyntheticScroll.h"
#include "platform/Services.h"
#include "scroll/CaptureSession.h"
#include "scroll/ScrollSpeed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using vq::scroll::CaptureSession;
using vq::test::PageBuilder;
using vq::test::ScrollView;

// A field of /proc/self/status in MiB (VmRSS, VmHWM).
double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return 0;
}

// Resets VmHWM to the current resident size, so the peak read later is this run's own.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

class RunHost final : public vq::scroll::CaptureSessionHost {
public:
    RunHost(const ScrollView& view, int speed) : view(view), speed(speed) {}

    void grabFrame(std::function<void(QImage, std::exception_ptr)> done) override
    {
        QImage frame = view.frame(scroll);
        lastGrabScroll = scroll;
        QTimer::singleShot(0, &context, [done, frame] { done(frame, nullptr); });
    }
    void runOffMain(std::function<void()> work, std::function<void()> done) override
    {
        QPointer<QObject> target(&context);
        QThreadPool::globalInstance()->start([work, done, target] {
            work();
            if (target) {
                QMetaObject::invokeMethod(target, done, Qt::QueuedConnection);
            }
        });
    }
    int speedIndex() const override { return speed; }
    void showState(int, int, const QImage&, bool paused) override
    {
        // The frame just joined shows the page's end: the person presses Return.
        if (!paused && session && lastGrabScroll == view.maxScroll() && !endSeen.isValid()) {
            endSeen.start();
            endAt = sinceSpace.nsecsElapsed() / 1e6;
            session->requests().stop = true;
        }
    }
    void pulse() override {}
    void showToast(const QString&, double) override {}
    std::optional<QRectF> islandFrame() const override { return std::nullopt; }
    void deliver(const QImage& image, const QString&, const std::optional<QString>&) override
    {
        deliveredAt = sinceSpace.nsecsElapsed() / 1e6;
        delivered = image;
    }
    void cancelled() override { QCoreApplication::exit(1); }
    void finished() override
    {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }

    void wheel(double points) { scroll = std::clamp(scroll + int(points), 0, view.maxScroll()); }

    const ScrollView& view;
    int speed;
    int scroll = 0;
    int lastGrabScroll = -1;
    QObject context;
    CaptureSession* session = nullptr;
    QElapsedTimer sinceSpace, endSeen;
    double endAt = 0, deliveredAt = 0;
    QImage delivered;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const int speed = std::clamp(argc > 1 ? std::atoi(argv[1]) : 1, 0, 3);
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);

    const int width = 1920, height = 1080, header = 64, footer = 48;
    const int bodyRows = height - header - footer;
    PageBuilder builder(width, 2026);
    while (true) {
        const QImage probe = builder.build();
        if (probe.height() >= 20 * bodyRows) {
            break;
        }
        builder.text(24).picture(260).list(12).flat(40).text(10);
    }
    const ScrollView view{builder.build().copy(0, 0, width, 20 * bodyRows), vq::test::fixedBar(width, header, true, 11),
                          vq::test::fixedBar(width, footer, false, 12), height};
    const QImage expected = view.longImage(view.maxScroll());

    auto pointer = std::make_shared<vq::platform::FakePointer>();
    auto wheel = std::make_shared<vq::platform::FakeSyntheticScroll>();
    vq::platform::ScopedService<vq::platform::Pointer> pointerGuard(pointer);
    vq::platform::ScopedService<vq::platform::SyntheticScroll> wheelGuard(wheel);
    const QRectF region(0, 0, width, height);
    pointer->moveTo(region.center()); // resting on the page: each step is the wheel train

    const vq::scroll::SpeedRow& row = vq::scroll::speedRow(speed);
    std::printf("machine: %d cores, load average %s", QThread::idealThreadCount(),
                [] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    return f.open(QIODevice::ReadOnly) ? f.readAll().left(15).append('\n').toStdString()
                                                       : std::string("?\n");
                }()
                    .c_str());
    std::printf("page: 20 screens of %d x %d (%d header and %d footer rows fixed), speed %d: %d ticks of %d ms, "
                "settle %d ms per step\n",
                width, height, header, footer, speed, row.ticks, row.tickIntervalMs, row.settleMs);
    for (int run = 0; run < runs; ++run) {
        RunHost host(view, speed);
        wheel->onScroll = [&host](const vq::platform::FakeSyntheticScroll::Wheel& w) { host.wheel(w.points); };
        wheel->wheels.clear();
        resetPeak();
        const double baseline = statusMiB("VmRSS:");
        int trains = 0;
        {
            CaptureSession session(host, view.frame(0), region);
            host.session = &session;
            session.start();
            // Space once the session has its first live frame and waits paused.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (session.phase() == CaptureSession::Phase::paused && !host.sinceSpace.isValid()) {
                    host.sinceSpace.start();
                    session.requests().togglePause = true;
                    poll.stop();
                }
            });
            poll.start(5);
            const int code = QCoreApplication::exec();
            trains = int(wheel->wheels.size()) / row.ticks;
            host.session = nullptr;
            if (code != 0) {
                std::printf("run %d: the capture was cancelled\n", run + 1);
                return 1;
            }
        }
        const double peak = statusMiB("VmHWM:") - baseline;
        const double imageMiB = double(host.delivered.sizeInBytes()) / (1024 * 1024);
        const double pacing = trains * double(row.ticks * row.tickIntervalMs + row.settleMs);
        const bool same =
            host.delivered.convertToFormat(QImage::Format_RGB32) == expected.convertToFormat(QImage::Format_RGB32);
        std::printf("run %d: %d steps; Space to delivered %.0f ms, the steps' own waits %.0f ms: %.2f times; "
                    "the end joined at %.0f ms, delivered %.0f ms later; long image %dx%d (%s the page), "
                    "%.1f MiB; peak memory added %.1f MiB: %.2f times the image\n",
                    run + 1, trains, host.deliveredAt, pacing, host.deliveredAt / pacing, host.endAt,
                    host.deliveredAt - host.endAt, host.delivered.width(), host.delivered.height(),
                    same ? "equals" : "DIFFERS FROM", imageMiB, peak, peak / imageMiB);
    }
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
