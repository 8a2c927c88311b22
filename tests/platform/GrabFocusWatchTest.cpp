#include "platform/GrabFocusWatch.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

using vq::platform::GrabFocusWatch;

namespace {

// Hands the watch one focus event as the X connection would.
void deliver(GrabFocusWatch& watch, std::uint8_t type, std::uint8_t mode,
             std::uint8_t detail = XCB_NOTIFY_DETAIL_NONLINEAR)
{
    xcb_focus_in_event_t event{}; // focus-in and focus-out share their layout
    event.response_type = type;
    event.mode = mode;
    event.detail = detail;
    EXPECT_FALSE(watch.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &event, nullptr)); // never swallowed
}

} // namespace

TEST(GrabFocusWatch, OnlyAFocusLossInGrabModeIsAwayForAGrab)
{
    GrabFocusWatch watch;
    deliver(watch, XCB_FOCUS_OUT, XCB_NOTIFY_MODE_GRAB);
    EXPECT_TRUE(watch.awayForGrab());
    deliver(watch, XCB_FOCUS_OUT, XCB_NOTIFY_MODE_NORMAL, XCB_NOTIFY_DETAIL_POINTER); // says nothing
    EXPECT_TRUE(watch.awayForGrab());
    deliver(watch, XCB_FOCUS_IN, XCB_NOTIFY_MODE_UNGRAB);
    EXPECT_FALSE(watch.awayForGrab());

    deliver(watch, XCB_FOCUS_OUT, XCB_NOTIFY_MODE_WHILE_GRABBED);
    EXPECT_TRUE(watch.awayForGrab());
    // The user moves on while the grab lasts: a plain focus loss is a real one.
    deliver(watch, XCB_FOCUS_OUT, XCB_NOTIFY_MODE_NORMAL);
    EXPECT_FALSE(watch.awayForGrab());
    // Events from the server carry the "sent" bit: still recognised.
    deliver(watch, XCB_FOCUS_OUT | 0x80, XCB_NOTIFY_MODE_GRAB);
    EXPECT_TRUE(watch.awayForGrab());
}
