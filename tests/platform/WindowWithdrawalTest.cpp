// Taking a window off the screen, against a real X server: with and without a compositor (the
// harness runs this binary both ways).
#include "platform/SystemClock.h"
#include "platform/X11Compositing.h"
#include "platform/X11WindowWithdrawal.h"
#include "platform/XcbConnection.h"
#include "platform/XcbReply.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

using namespace vq::platform;

namespace {

quint32 rootPixel(XcbConnection& x, const QPoint& at)
{
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        x.get(),
        xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(at.x()), int16_t(at.y()), 1, 1, ~0u),
        nullptr));
    quint32 value = 0;
    if (image && xcb_get_image_data_length(image.get()) >= 4) {
        std::memcpy(&value, xcb_get_image_data(image.get()), 4);
    }
    return value & 0xFFFFFFu;
}

void setBackground(xcb_connection_t* c, xcb_window_t window, quint32 pixel)
{
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(c, 0, window, 0, 0, 0, 0);
}

// Runs the event loop until done holds; false once a generous limit has run out.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 20000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

// A window repainted as it is hidden (a panel that redraws when a capture begins): once the wait
// says it is gone, the screen shows what is beneath, never the window. A compositor often still
// has a frame under way that composes the window when the unmap is heard, and that frame's
// repaint of the area comes first.
TEST(WindowWithdrawal, TheScreenNoLongerShowsAWindowRepaintedAsItLeft)
{
    ScopedService<Clock> clock(std::make_shared<SystemClock>());
    auto compositing = std::make_shared<X11Compositing>();
    ScopedService<Compositing> compositingGuard(compositing);
    X11WindowWithdrawal withdrawal;
    XcbConnection x;
    ASSERT_TRUE(x.isConnected()) << "needs an X server";
    xcb_connection_t* c = x.get();

    const QRect frame(300, 200, 400, 200);
    const QPoint centre = frame.center();
    const xcb_window_t window = xcb_generate_id(c);
    const quint32 values[] = {0xCC2222, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x.root(), int16_t(frame.x()), int16_t(frame.y()),
                      uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    const quint32 shown[] = {0xCC2222, 0x22CC22};
    const quint32 repainted = 0x2222CC;
    for (int round = 0; round < 40; ++round) {
        const quint32 colour = shown[round % 2];
        setBackground(c, window, colour);
        xcb_map_window(c, window);
        xcb_flush(c);
        ASSERT_TRUE(spinUntil([&] { return rootPixel(x, centre) == colour; })) << "the window never showed";

        std::unique_ptr<WindowWithdrawal::Watch> watch = withdrawal.watch({window});
        ASSERT_TRUE(watch);
        setBackground(c, window, repainted);
        xcb_unmap_window(c, window);
        xcb_flush(c);
        std::optional<WithdrawalOutcome> outcome;
        watch->whenWithdrawn({window}, WithdrawalBounds{}, [&outcome](WithdrawalOutcome o) { outcome = o; });
        ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
        EXPECT_TRUE(outcome->complete) << "round " << round;
        const quint32 now = rootPixel(x, centre);
        ASSERT_TRUE(now != colour && now != repainted)
            << "round " << round << ": the screen still shows the window (" << std::hex << now << ")";
    }
    xcb_destroy_window(c, window);
    xcb_flush(c);
}
