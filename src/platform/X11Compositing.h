#pragma once

#include "platform/Compositing.h"

#include <atomic>
#include <memory>

namespace vq::platform {

class XcbConnection;

// Follows the owner of the compositing manager's selection (_NET_WM_CM_S<screen>) through
// XFixes selection events on a connection of its own. Without X no compositor runs. running()
// may be asked from any thread.
class X11Compositing final : public Compositing {
    Q_OBJECT
public:
    X11Compositing();
    ~X11Compositing() override;

    bool running() const override { return m_running; }

private:
    void readEvents();

    std::unique_ptr<XcbConnection> m_x;
    uint32_t m_selection = 0;
    uint8_t m_selectionNotify = 0;
    std::atomic<bool> m_running = false;
};

} // namespace vq::platform
