/*
 * Creates a solid-colour X window and waits for its first Expose, so callers can rely on its
 * pixels.
 */
#include "FilledWindowSupport.h"

#include "platform/XcbReply.h"

namespace vq::platform {

xcb_window_t showFilled(XcbConnection& x, const QRect& frame, quint32 pixel)
{
    xcb_connection_t* c = x.get();
    const xcb_window_t window = xcb_generate_id(c);
    // Values must follow the ascending bit order of the mask flags: back pixel, override-redirect,
    // event mask.
    const quint32 values[] = {pixel, 1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x.root(), int16_t(frame.x()), int16_t(frame.y()),
                      uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, window);
    // Sends the buffered requests; without it the wait below might never end.
    xcb_flush(c);
    // The background is painted before the window's first Expose is sent.
    while (const XcbEvent event{xcb_wait_for_event(c)}) {
        // Masks off the "sent" bit; other events read here are discarded.
        if ((event->response_type & 0x7F) == XCB_EXPOSE
            && reinterpret_cast<const xcb_expose_event_t*>(event.get())->window == window) {
            break;
        }
    }
    return window;
}

} // namespace vq::platform
