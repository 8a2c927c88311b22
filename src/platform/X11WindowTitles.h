#pragma once

#include "platform/WindowTitles.h"

namespace vq::platform {

// WM_NAME as UTF8_STRING, through Qt's own connection so that it lands after Qt's write. Idle
// under another Qt platform than xcb.
class X11WindowTitles final : public WindowTitles {
public:
    void publish(QWindow& window, const QString& title) override;
};

} // namespace vq::platform
