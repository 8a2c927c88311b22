#pragma once

#include "platform/WindowPixmaps.h"

#include <QImage>
#include <QRegion>

#include <memory>
#include <mutex>

#include <xcb/xcb.h>

namespace vq::platform {

class XcbAtomCache;
class XcbConnection;

// Window pixels through the X Composite extension: the redirected top-level window's pixmap is
// named and read. While a compositing manager owns _NET_WM_CM_S<n> it keeps the windows
// redirected; without one, a window that others cover is redirected for the read and asked to
// paint what they hid. Uses a connection of its own, so any thread may call it.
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
    QRegion coveredPart(xcb_window_t window);
    bool redirectForRead(xcb_window_t window, const QRegion& covered);
    void unredirect(xcb_window_t window);
    QImage readPixmap(xcb_window_t window);

    xcb_connection_t* x() const;

    std::mutex m_mutex;
    std::unique_ptr<XcbConnection> m_connection; // made on the first read, kept once connected
    std::unique_ptr<XcbAtomCache> m_atoms;
    bool m_extension = false;
    uint8_t m_damageNotify = 0; // 0: no Damage extension
};

} // namespace vq::platform
