#pragma once

#include "platform/WindowPixmaps.h"

#include <mutex>

#include <xcb/xcb.h>

namespace vq::platform {

// Window pixels through the X Composite extension: the redirected top-level window's pixmap is
// named and read. Only while a compositing manager owns _NET_WM_CM_S<n> (it keeps the windows
// redirected). Uses a connection of its own, so any thread may call it.
class XCompositeWindowPixmaps final : public WindowPixmaps {
public:
    XCompositeWindowPixmaps();
    ~XCompositeWindowPixmaps() override;

    bool canReadWindows() override;
    QImage windowImage(quint32 windowID) override;

private:
    bool connect();
    static bool compositorRunning();
    xcb_window_t topLevel(xcb_window_t window);

    std::mutex m_mutex;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    int m_screen = 0;
    bool m_extension = false;
};

} // namespace vq::platform
