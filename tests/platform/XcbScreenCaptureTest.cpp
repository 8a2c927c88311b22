#include "FilledWindowSupport.h"
#include "platform/XcbConnection.h"
#include "platform/XcbReply.h"
#include "platform/XcbScreenCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <stop_token>

using namespace vq::platform;

namespace {

constexpr quint32 kFill = 0x3366CC;

quint32 colourAt(const ScreenFrame& frame, QPoint at)
{
    quint32 value;
    std::memcpy(&value, frame.pixels() + at.y() * frame.stride() + at.x() * 4, 4);
    return value & 0xFFFFFFu;
}

// A display's frame is the shared-memory picture itself, found among the displays as they are
// (twice: the second time where the first found it): no other grab reads into that memory until
// the frame's image is taken, and then the waiting grab goes ahead.
TEST(XcbScreenCapture, ADisplayFrameHoldsTheSharedPictureUntilItsImageIsTaken)
{
    XcbConnection x;
    ASSERT_TRUE(x.isConnected()) << "needs an X server";
    XcbScreenCapture capture;
    ASSERT_TRUE(capture.capabilities().sharedMemory);
    const QList<CaptureDisplay> displays = capture.displays();
    ASSERT_FALSE(displays.isEmpty());
    const CaptureDisplay display = displays.first();
    const QRect window(display.pixelFrame.topLeft() + QPoint(30, 20), QSize(40, 30));
    const xcb_window_t filled = showFilled(x, window, kFill);
    const QSize size = display.pixelFrame.size();
    const QPoint inside = window.center() - display.pixelFrame.topLeft();

    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<ScreenFrame> frame =
            capture.displayFrame(display.displayID, {}, QRectF(QPointF(0, 0), QSizeF(size)), size);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->size(), size);
        EXPECT_EQ(colourAt(*frame, inside), kFill);
        auto grab = std::async(std::launch::async, [&] { return capture.grabRoot(window); });
        EXPECT_EQ(grab.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
            << "a grab read into the frame's memory";
        const QImage image = frame->image();
        EXPECT_EQ(image.pixel(inside), 0xFF000000u | kFill);
        EXPECT_EQ(grab.get().pixel(5, 5), 0xFF000000u | kFill);
    }
    EXPECT_EQ(capture.displayFrame(0xFFFFu, {}, QRectF(0, 0, 10, 10), QSize(10, 10)), nullptr);
    xcb_destroy_window(x.get(), filled);
    xcb_flush(x.get());
}

// The windows are asked about a few at a time: every one comes back, bottom to top, unless the
// listing is stopped, which leaves the windows out and the connection fit for the next request.
TEST(XcbScreenCapture, ListsEveryWindowInOrderUnlessStopped)
{
    XcbConnection x;
    ASSERT_TRUE(x.isConnected()) << "needs an X server";
    XcbScreenCapture capture;
    QList<quint32> shown;
    for (int i = 0; i < 37; ++i) { // more than two of the batches asked at once
        shown.append(showFilled(x, QRect(10 + i, 10 + i, 60, 40), kFill));
    }
    const auto listed = [&shown](const ShareableContent& content) {
        QList<quint32> ids;
        for (const CaptureWindow& w : content.windows) {
            if (shown.contains(w.windowID)) {
                ids.append(w.windowID);
            }
        }
        return ids;
    };
    std::stop_source stopped;
    stopped.request_stop();
    const ShareableContent none = capture.shareableContentUntil(stopped.get_token());
    EXPECT_TRUE(none.windows.isEmpty());
    EXPECT_FALSE(none.displays.isEmpty());
    const ShareableContent all = capture.shareableContentUntil(std::stop_source().get_token());
    EXPECT_EQ(listed(all), shown);
    EXPECT_EQ(all.displays.size(), none.displays.size());
    EXPECT_EQ(capture.grabRoot(QRect(12, 12, 4, 4)).pixel(1, 1), 0xFF000000u | kFill);
    for (const quint32 window : std::as_const(shown)) {
        xcb_destroy_window(x.get(), window);
    }
    xcb_flush(x.get());
}

} // namespace
