#pragma once

#include "platform/DesktopSpaces.h"

#include <memory>
#include <optional>

#include <xcb/xcb.h>

namespace vq::platform {

class XcbConnection;

// Follows the root window's _NET_CURRENT_DESKTOP, which the window manager sets when the user
// switches workspaces, through property events on a connection of its own. Without a window
// manager that keeps workspaces nothing is ever announced. Main thread.
class X11DesktopSpaces final : public DesktopSpaces {
    Q_OBJECT
public:
    X11DesktopSpaces();
    ~X11DesktopSpaces() override;

private:
    void readEvents();
    std::optional<quint32> currentDesktop() const;

    std::unique_ptr<XcbConnection> m_x;
    xcb_atom_t m_currentDesktop = XCB_ATOM_NONE;
    std::optional<quint32> m_desktop;
};

} // namespace vq::platform
