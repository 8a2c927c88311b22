#pragma once

#include "platform/XcbReply.h"

#include <QtGlobal>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

class QObject;
class QSocketNotifier;

namespace vq::platform {

// Qt's own connection to the X server, for a request about one of the program's windows; null
// when the program does not run on the xcb platform.
xcb_connection_t* qtXcbConnection();

using XcbEvent = XcbReply<xcb_generic_event_t>;

// A connection of the program's own to the X server of $DISPLAY, for a backend that must see
// events Qt's connection does not ask for (key grabs, raw input) or must not wait behind Qt's
// (grabs, the clipboard's answers). It may be made and used on any one thread; watch() and
// takeEvents() belong to the main thread.
class XcbConnection {
public:
    // Connects; isConnected() is false when there is no usable X server.
    XcbConnection();
    ~XcbConnection();
    // A connected connection for a backend of the program's own windows, which live on X only
    // under the xcb platform; null elsewhere (offscreen, Wayland) or when the server cannot be
    // reached, and the backend then stays idle.
    static std::unique_ptr<XcbConnection> forXcbPlatform();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    bool isConnected() const { return m_connection != nullptr; }
    xcb_connection_t* get() const { return m_connection; }
    // The screen $DISPLAY names (null when not connected), and its root window.
    const xcb_screen_t* screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen ? m_screen->root : xcb_window_t(XCB_WINDOW_NONE); }

    // Calls onReadable on the main thread whenever the server has sent something, until context
    // or this connection goes (no context: until the connection goes).
    void watch(QObject* context, std::function<void()> onReadable);
    // Every event that has arrived, in order (none when not connected).
    std::vector<XcbEvent> takeEvents();

private:
    xcb_connection_t* m_connection = nullptr;
    const xcb_screen_t* m_screen = nullptr; // part of the connection's setup, freed with it
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vq::platform
