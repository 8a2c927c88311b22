#pragma once

#include "platform/Workspace.h"

namespace vq::platform {

// The workspace through QDesktopServices (xdg-open and the desktop's URL handlers).
class DesktopWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace vq::platform
