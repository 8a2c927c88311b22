/*
 * Turns scroll amounts in points into presses of the X wheel buttons and asks the window manager
 * to raise another process's window. The constructor keeps its connection only when the server
 * offers XTest; without it, scrolling does nothing and activation returns false. Both scroll
 * methods get a signed count from clicksFor() and hand it to click(), which only queues requests,
 * so the flush is left to them. They share m_carry, the points not yet turned into clicks:
 * scrollAtPointer() builds on it, scrollAt() starts it afresh.
 */
#include "platform/XTestSyntheticScroll.h"

#include "platform/FakeSyntheticScroll.h"
#include "platform/GlobalCoordinates.h"
#include "platform/PlatformLog.h"
#include "platform/XcbAtoms.h"
#include "platform/XcbConnection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <xcb/xtest.h>

#include <cmath>

namespace vq::platform {

template <>
std::shared_ptr<SyntheticScroll> makeDefaultService<SyntheticScroll>()
{
    if (useFakes()) {
        return std::make_shared<FakeSyntheticScroll>();
    }
    return std::make_shared<XTestSyntheticScroll>();
}

namespace {

// Global y-up points to X's device pixels on the screen that holds the point.
QPoint devicePixel(QPointF global)
{
    const QPointF qt = GlobalCoordinates::current().pointToQt(global);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        if (QRectF(g).contains(qt)) {
            // Only the offset inside the screen is scaled, because the screen's top-left is
            // already in device pixels. With a screen starting at x = 1920 and a ratio of 2, Qt's
            // x = 2020 becomes 1920 + 100 * 2 = 2120.
            const QPointF device = QPointF(g.topLeft()) + (qt - QPointF(g.topLeft())) * screen->devicePixelRatio();
            return QPoint(int(std::floor(device.x())), int(std::floor(device.y())));
        }
    }
    // A point on no screen has no ratio to apply and is passed on unscaled.
    return QPoint(int(std::floor(qt.x())), int(std::floor(qt.y())));
}

constexpr quint8 kWheelUp = 4;
constexpr quint8 kWheelDown = 5;

} // namespace

XTestSyntheticScroll::XTestSyntheticScroll()
{
    auto x = std::make_unique<XcbConnection>();
    if (!x->isConnected()) {
        return;
    }
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(x->get(), &xcb_test_id);
    if (!xtest || !xtest->present) {
        qCWarning(lcPlatform) << "no XTest on this X server: automatic scrolling is not possible";
        return;
    }
    m_x = std::move(x);
}

XTestSyntheticScroll::~XTestSyntheticScroll() = default;

int XTestSyntheticScroll::clicksFor(double points, double& carry, bool atLeastOne)
{
    const double total = points + carry;
    // Truncation goes toward zero, so both directions behave alike: 100 points give 2 clicks and
    // leave 4, and -100 give -2 and leave -4.
    int clicks = int(std::trunc(total / kPointsPerClick));
    if (clicks == 0 && atLeastOne && points != 0) {
        clicks = points > 0 ? 1 : -1;
    }
    carry = total - clicks * kPointsPerClick;
    // A forced click must not leave a debt that swallows the next requests.
    if ((points > 0 && carry < 0) || (points < 0 && carry > 0)) {
        // Forcing a click for 10 points would leave 10 - 48 = -38, which is dropped here. A change
        // of direction can end here too: a carry of -30 and 10 new points leave -20, and that is
        // forgotten.
        carry = 0;
    }
    return clicks;
}

// A positive count scrolls down, a negative one up, and zero sends nothing. The caller must have
// checked m_x and must flush afterwards.
void XTestSyntheticScroll::click(int clicks)
{
    xcb_connection_t* c = m_x->get();
    const quint8 button = clicks > 0 ? kWheelDown : kWheelUp;
    for (int i = 0; i < std::abs(clicks); ++i) {
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
}

void XTestSyntheticScroll::scrollAtPointer(double points)
{
    if (!m_x) {
        return;
    }
    // Small amounts add up across calls: three requests of 20 points give no click, no click, then
    // one click with 12 points left over.
    const int clicks = clicksFor(points, m_carry, false);
    if (clicks != 0) {
        click(clicks);
        xcb_flush(m_x->get());
    }
    qCDebug(lcPlatform) << "wheel at the pointer:" << points << "points," << clicks << "clicks";
}

void XTestSyntheticScroll::scrollAt(QPointF location, double points)
{
    if (!m_x) {
        return;
    }
    xcb_connection_t* c = m_x->get();
    // Read before the pointer is moved, since this is the place it returns to. If the server does
    // not answer, the pointer stays at the target.
    XcbReply<xcb_query_pointer_reply_t> before(xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x->root()), nullptr));
    const QPoint target = devicePixel(location);
    // A leftover from scrolling elsewhere must not count here. What this request leaves over stays
    // in m_carry for the next scrollAtPointer().
    m_carry = 0;
    const int clicks = clicksFor(points, m_carry, true);
    // The server handles one connection's requests in order, so the clicks land at the target,
    // between the move there and the move back.
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_x->root(), qint16(target.x()), qint16(target.y()),
                        0);
    click(clicks);
    if (before) {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_x->root(), before->root_x, before->root_y, 0);
    }
    xcb_flush(c);
    qCDebug(lcPlatform) << "wheel at" << target << ":" << points << "points," << clicks << "clicks";
}

bool XTestSyntheticScroll::activateWindowAt(QPointF location)
{
    if (!m_x) {
        return false;
    }
    xcb_connection_t* c = m_x->get();
    const xcb_window_t root = m_x->root();
    const QPoint target = devicePixel(location);
    const xcb_atom_t stacking = internAtom(c, "_NET_CLIENT_LIST_STACKING", true);
    const xcb_atom_t pidAtom = internAtom(c, "_NET_WM_PID", true);
    const xcb_atom_t active = internAtom(c, "_NET_ACTIVE_WINDOW", true);
    // pidAtom is not tested here: without it the process lookups below get no reply, each window
    // is skipped and the result is false.
    if (!stacking || !active) {
        return false;
    }
    XcbReply<xcb_get_property_reply_t> list(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    // A property that does not exist comes back with format 0 and ends here as well.
    if (!list || list->format != 32) {
        return false;
    }
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    const qint64 ownPID = QCoreApplication::applicationPid();
    // Bottom to top in the list: the front-most window is the last.
    for (int i = count - 1; i >= 0; --i) {
        const xcb_window_t w = windows[i];
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
        // A window may have closed since the list was read; it then has no reply and the next one
        // down is tried.
        if (!geometry || !origin) {
            continue;
        }
        // The position comes from the translation because a window's own geometry is relative to
        // its parent, which may be a window manager's frame.
        const QRect frame(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        if (!frame.contains(target)) {
            continue;
        }
        XcbReply<xcb_get_property_reply_t> pid(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!pid || xcb_get_property_value_length(pid.get()) < 4) {
            continue;
        }
        const quint32 owner = *static_cast<const quint32*>(xcb_get_property_value(pid.get()));
        // The program's own windows are looked through, so an overlay of ours at this point does
        // not hide the window beneath it.
        if (owner == 0 || owner == ownPID) {
            continue;
        }
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = active;
        event.data.data32[0] = 2; // asked for by a pager-like tool: window managers grant it
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(c);
        qCDebug(lcPlatform) << "activated window" << w << "of process" << owner;
        // True means that the request was sent; whether the window manager follows it is not
        // waited for.
        return true;
    }
    return false;
}

} // namespace vq::platform
