#pragma once

#include "platform/Workspace.h"

namespace vq::platform {

// The workspace through QDesktopServices (xdg-open and the desktop's URL handlers).
class DesktopWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
    // The file manager's org.freedesktop.FileManager1 ShowItems over the session bus; without
    // one, the containing folder opened with xdg-open.
    bool reveal(const QString& path) override;
};

} // namespace vq::platform
