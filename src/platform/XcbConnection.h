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

using XcbEvent = XcbReply<xcb_generic_event_t>;

// A connection of the program's own to the X server of $DISPLAY, for a backend that must see
// events Qt's connection does not ask for (key grabs, raw input). Main thread.
class XcbConnection {
public:
    // Connects; isConnected() is false when there is no usable X server.
    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    bool isConnected() const { return m_connection != nullptr; }
    xcb_connection_t* get() const { return m_connection; }
    // The root window of the screen $DISPLAY names.
    xcb_window_t root() const { return m_root; }

    // Calls onReadable on the main thread whenever the server has sent something, until context
    // or this connection goes (no context: until the connection goes).
    void watch(QObject* context, std::function<void()> onReadable);
    // Every event that has arrived, in order (none when not connected).
    std::vector<XcbEvent> takeEvents();

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vq::platform
