#include "platform/GrabFocusWatch.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

namespace vq::platform {

GrabFocusWatch& GrabFocusWatch::shared()
{
    static GrabFocusWatch* watch = [] {
        auto* w = new GrabFocusWatch; // lives as long as the process
        if (QCoreApplication::instance()) {
            QCoreApplication::instance()->installNativeEventFilter(w);
        }
        return w;
    }();
    return *watch;
}

bool GrabFocusWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto type = event->response_type & 0x7f;
    if (type == XCB_FOCUS_OUT) {
        const auto* out = static_cast<const xcb_focus_out_event_t*>(message);
        // Focus moving to the pointer's window says nothing about the focus itself.
        if (out->detail != XCB_NOTIFY_DETAIL_POINTER) {
            m_awayForGrab = out->mode == XCB_NOTIFY_MODE_GRAB || out->mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
        }
    } else if (type == XCB_FOCUS_IN) {
        const auto* in = static_cast<const xcb_focus_in_event_t*>(message);
        if (in->detail != XCB_NOTIFY_DETAIL_POINTER) {
            m_awayForGrab = false;
        }
    }
    return false; // only watched; Qt handles every event as usual
}

} // namespace vq::platform
