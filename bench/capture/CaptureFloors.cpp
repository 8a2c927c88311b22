// The floors the capture path is measured against, on the screen as it is (run it with the
// benchmark's picture shown), each the median of <runs> in milliseconds:
//   capture_floors png <runs>      read: the bare shared-memory read of the whole screen;
//                                  encode: pngData alone on that frame, warm (back to back);
//                                  handover: the PNG offered by the clipboard's serving thread
//                                  until a reader (Qt's clipboard, as capture_clip_timer reads)
//                                  has all of it.
//   capture_floors overlay <runs>  read, and paint: a full-screen window made beforehand showing
//                                  the frame dimmed, from its show until its pixels are on the
//                                  screen (a root-window pixel read back, as capture_overlay_timer does).
// Prints "read <ms> encode <ms> handover <ms> floor <sum> bytes <n> paused-encode <ms>" (the last:
// the encode after each pause of VQ_PRESS_GAP_MS, as the program's presses meet it; not in the
// floor) or "read <ms> paint <ms> floor <sum>".
#include "foundation/Png.h"
#include "platform/OpaqueCopy.h"
#include "platform/X11ClipboardServer.h"
#include "platform/XcbConnection.h"
#include "platform/XcbShmImage.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

double since(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

class DimmedWindow : public QRasterWindow {
public:
    explicit DimmedWindow(const QImage& frame) : m_frame(frame) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_frame);
        p.fillRect(QRect(QPoint(0, 0), m_frame.size()), QColor(0, 0, 0, 90));
    }

private:
    QImage m_frame;
};

quint32 rootPixel(xcb_connection_t* c, xcb_window_t root, int x, int y)
{
    auto* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
    quint32 value = 0;
    if (reply) {
        std::memcpy(&value, xcb_get_image_data(reply), std::min<int>(4, xcb_get_image_data_length(reply)));
        std::free(reply);
    }
    return value & 0xFFFFFF;
}

// Spins the event loop until the pixel at (x, y) differs from (changed) or equals the baseline,
// reading it every quarter of a millisecond as capture_overlay_timer does.
bool waitForPixel(xcb_connection_t* c, xcb_window_t root, quint32 baseline, bool changed)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if ((rootPixel(c, root, 400, 300) != baseline) == changed) {
            return true;
        }
        QThread::usleep(250);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: capture_floors png|overlay <runs>\n", stderr);
        return 2;
    }
    const bool png = std::strcmp(argv[1], "png") == 0;
    const int runs = std::max(1, std::atoi(argv[2]));
    vq::platform::XcbConnection x;
    if (!x.isConnected()) {
        std::fputs("capture_floors: no X server\n", stderr);
        return 1;
    }
    const QRect whole(0, 0, x.screen()->width_in_pixels, x.screen()->height_in_pixels);
    vq::platform::XcbShmImage grab(x.get());
    std::vector<double> reads;
    for (int i = 0; i < runs + 1; ++i) { // the first read makes the segment: not timed
        QElapsedTimer clock;
        clock.start();
        if (!grab.read(x.root(), whole)) {
            std::fputs("capture_floors: the screen could not be read\n", stderr);
            return 1;
        }
        if (i > 0) {
            reads.push_back(since(clock));
        }
    }
    QImage frame(whole.size(), QImage::Format_RGB32);
    vq::platform::copyOpaquePixels(frame.bits(), frame.bytesPerLine(), grab.pixels(), grab.stride(), whole.width(),
                                   whole.height());
    grab.release();

    if (png) {
        std::vector<double> encodes;
        QByteArray data;
        vq::foundation::pngData(frame); // the encoder's threads started
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            data = vq::foundation::pngData(frame);
            encodes.push_back(since(clock));
        }
        // Beside the floor, not in it: the same encode after the pause the program's presses
        // have between them (VQ_PRESS_GAP_MS), which is all the program's encode ever gets.
        const int gapMs =
            qEnvironmentVariableIsSet("VQ_PRESS_GAP_MS") ? qEnvironmentVariableIntValue("VQ_PRESS_GAP_MS") : 300;
        std::vector<double> pausedEncodes;
        for (int i = 0; i < runs; ++i) {
            QThread::msleep(gapMs);
            QElapsedTimer clock;
            clock.start();
            data = vq::foundation::pngData(frame);
            pausedEncodes.push_back(since(clock));
        }
        auto server = vq::platform::X11ClipboardServer::start();
        if (!server) {
            std::fputs("capture_floors: no clipboard server\n", stderr);
            return 1;
        }
        QClipboard* clipboard = QGuiApplication::clipboard();
        std::vector<double> handovers;
        for (int i = 0; i < runs; ++i) {
            QEventLoop loop;
            auto changed = QObject::connect(clipboard, &QClipboard::dataChanged, &loop, &QEventLoop::quit);
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            QElapsedTimer clock;
            clock.start();
            if (!server->offer(QStringLiteral("image/png"), data)) {
                std::fputs("capture_floors: the clipboard was not taken\n", stderr);
                return 1;
            }
            loop.exec();
            QObject::disconnect(changed);
            const QByteArray read = clipboard->mimeData()->data(QStringLiteral("image/png"));
            const double ms = since(clock);
            if (read.size() != data.size()) {
                std::fputs("capture_floors: the PNG read back is not whole\n", stderr);
                return 1;
            }
            handovers.push_back(ms);
        }
        const double r = median(reads), e = median(encodes), h = median(handovers);
        std::printf("read %.1f encode %.1f handover %.1f floor %.1f bytes %lld paused-encode %.1f\n", r, e, h,
                    r + e + h, static_cast<long long>(data.size()), median(pausedEncodes));
        return 0;
    }

    DimmedWindow window(frame);
    window.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    const quint32 baseline = rootPixel(x.get(), x.root(), 400, 300);
    // Made and shown once, as the program prepares its overlay windows.
    window.show();
    waitForPixel(x.get(), x.root(), baseline, true);
    window.hide();
    waitForPixel(x.get(), x.root(), baseline, false);
    std::vector<double> paints;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        window.show();
        window.requestUpdate();
        if (!waitForPixel(x.get(), x.root(), baseline, true)) {
            std::fputs("capture_floors: the window never showed\n", stderr);
            return 1;
        }
        paints.push_back(since(clock));
        window.hide();
        waitForPixel(x.get(), x.root(), baseline, false);
    }
    const double r = median(reads), p = median(paints);
    std::printf("read %.1f paint %.1f floor %.1f\n", r, p, r + p);
    return 0;
}
