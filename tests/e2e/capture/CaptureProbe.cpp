// Runs the capture operation with the real X11 backend, clipboard and hot keys. The shelf, toast
// and host are stand-ins that print what they are asked to do, one line each.
//   vq-capture-probe run <unused> <x> <y> <w> <h>   shows a pattern window and waits for Ctrl+Alt+F
//   vq-capture-probe check <png> <x> <y> <w> <h> <width> <height>   the PNG holds the pattern there
//   vq-capture-probe pattern <x> <y> <w> <h> [managed]   only shows the pattern window (managed: with
//   a window manager frame, titled "vq window")
#include "capture/CaptureController.h"
#include "platform/HotKeys.h"
#include "platform/KeyCodes.h"
#include "platform/Services.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using namespace vq;

namespace {

// Each channel wraps at 256 on its own and depends on the position alone, so check() can recompute
// a pixel without the window. Pixel (40, 60) gives red 280 % 256 = 24, green 300 % 256 = 44 and
// blue 100.
QRgb patternPixel(int x, int y)
{
    return qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256);
}

QImage pattern(QSize size)
{
    // RGB32 has no transparency and qRgb sets alpha to 255, so check() can compare whole pixel
    // values.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, patternPixel(x, y));
        }
    }
    return image;
}

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    // Output to a pipe is buffered in blocks, and the event loop keeps the process alive, so
    // without the flush a reader would wait for a line already printed.
    std::fflush(stdout);
}

class PatternWindow : public QWidget {
public:
    // Unmanaged, the window bypasses the window manager, which then neither frames nor moves it.
    // The image is built once at the size asked for and drawn unscaled, so pattern pixel (0, 0) is
    // the window's top left corner.
    explicit PatternWindow(QRect geometry, bool managed = false)
        : QWidget(nullptr, managed ? Qt::Window : Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
          m_image(pattern(geometry.size()))
    {
        setWindowTitle(managed ? QStringLiteral("vq window") : QStringLiteral("vq pattern"));
        setGeometry(geometry);
    }
    // Set by the first paint and polled by the timers in main(), which hold back "ready" until
    // then.
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawImage(0, 0, m_image);
        painted = true;
    }
    // Says which keys reach it: a key another program grabs never does.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            say(QStringLiteral("key Escape"));
        }
    }

private:
    QImage m_image;
};

// Answers as an enabled shelf that is hidden and never paused. Suspending and unpausing change
// nothing, so these answers hold for the whole run.
struct PrintingShelf : capture::CaptureShelf {
    bool isShelfEnabled() const override { return true; }
    bool isWindowVisible() const override { return false; }
    void suspend() override {}
    void endSuspension() override {}
    bool isPaused() const override { return false; }
    void unpause() override {}
    // Keeps every capture, as a shelf with room does, and says so at the next turn of the loop.
    void acceptCapture(const QImage& image, const std::optional<QByteArray>& png, bool,
                       std::function<void(const shelf::CaptureArrivalOutcome&)> done) override
    {
        shelf::CaptureArrivalOutcome outcome;
        outcome.kept = true;
        outcome.id = QUuid::createUuid();
        say(QStringLiteral("card %1 %2x%3 png %4")
                .arg(outcome.id.toString(QUuid::WithoutBraces))
                .arg(image.width())
                .arg(image.height())
                .arg(png ? png->size() : 0));
        // The callback is moved into the timer because it must outlive this call. With a delay of
        // 0 it runs from the event loop, after the caller has returned from acceptCapture().
        QTimer::singleShot(0, [done = std::move(done), outcome] { done(outcome); });
    }
    void quietForIsland() override {}
};

struct PrintingToast : capture::CaptureToastTarget {
    int count = 0;
    void show(const QString& text, double seconds, const std::optional<QRectF>&) override
    {
        // The counter rises before it is printed, so the first toast is number 1.
        say(QStringLiteral("toast %1 %2 %3").arg(++count).arg(seconds).arg(text));
    }
};

struct PrintingHost : capture::CaptureHost {
    void showFailureAlert(const QString& message) override { say("failure " + message); }
};

// Returns the exit code: 0 when every pixel in the area matches, 1 for a wrong size or any wrong
// pixel. The pattern starts at the area's corner: with the area at (100, 50), image pixel (103,
// 52) must equal patternPixel(3, 2), which is (21, 10, 5).
int check(const QStringList& args)
{
    // A file that cannot be read gives a null image, which the size test below reports as 0x0.
    const QImage image = QImage(args[2]).convertToFormat(QImage::Format_RGB32);
    const QRect area(args[3].toInt(), args[4].toInt(), args[5].toInt(), args[6].toInt());
    const QSize size(args[7].toInt(), args[8].toInt());
    if (image.size() != size) {
        say(QStringLiteral("size %1x%2, expected %3x%4")
                .arg(image.width())
                .arg(image.height())
                .arg(size.width())
                .arg(size.height()));
        return 1;
    }
    // Mismatches are counted to the end instead of stopping at the first, so the output shows how
    // far off the capture is.
    int wrong = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            if (image.pixel(area.x() + x, area.y() + y) != patternPixel(x, y)) {
                ++wrong;
            }
        }
    }
    say(QStringLiteral("wrong pixels %1").arg(wrong));
    return wrong == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // args[0] is the program name, so nine entries are needed to reach args[8]. This mode ends
    // without a window or an event loop.
    if (args.size() >= 9 && args[1] == "check") {
        return check(args);
    }
    if (args.size() >= 6 && args[1] == "pattern") {
        PatternWindow window(QRect(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt()),
                             args.size() > 6 && args[6] == "managed");
        window.show();
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, [&] {
            if (window.painted) {
                ready.stop();
                say(QStringLiteral("ready"));
            }
        });
        ready.start(20);
        return app.exec();
    }
    if (args.size() < 7 || args[1] != "run") {
        std::fprintf(
            stderr,
            "usage: vq-capture-probe run <unused> <x> <y> <w> <h> | check <png> <x> <y> <w> <h> <width> <height>\n");
        return 2;
    }
    PatternWindow window(QRect(args[3].toInt(), args[4].toInt(), args[5].toInt(), args[6].toInt()));
    window.show();

    PrintingShelf shelf;
    PrintingToast toast;
    PrintingHost host;
    capture::CaptureController controller(host, capture::DeliveryTargets{&shelf, &toast, nullptr, nullptr});

    auto& hotKeys = platform::service<platform::HotKeys>();
    // A refused registration does not end the program: the result goes into the "ready" line,
    // where the test can read it.
    const bool registered =
        hotKeys.registerHotKey(3, 3, platform::keymod::control | platform::keymod::option); // Ctrl+Alt+F
    // With the controller as context, the connection ends when the controller is destroyed.
    QObject::connect(&hotKeys, &platform::HotKeys::pressed, &controller, [&](quint32 id) {
        if (id == 3) {
            controller.startCapture(foundation::CaptureRequest(foundation::CaptureMode::full));
        }
    });
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (window.painted) {
            ready.stop();
            say(QStringLiteral("ready hotkey=%1 shm=%2")
                    .arg(registered)
                    .arg(platform::service<platform::ScreenCapture>().capabilities().sharedMemory));
        }
    });
    ready.start(20);
    return app.exec();
}
