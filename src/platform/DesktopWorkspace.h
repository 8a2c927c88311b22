#pragma once

#include "platform/Workspace.h"

namespace vq::platform {

// The workspace through QDesktopServices (xdg-open and the desktop's URL handlers).
class DesktopWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
    // Local files and folders go through xdg-open, whose exit status tells whether they opened.
    void openUrlReporting(const QUrl& url, std::function<void(bool opened)> done) override;
    // The file manager's org.freedesktop.FileManager1 ShowItems over the session bus; without
    // one, the containing folder opened with xdg-open.
    bool reveal(const QString& path) override;
    // xdg-email, which hands the attachment to the desktop's mail program.
    bool composeMail(const QString& attachmentPath) override;
};

} // namespace vq::platform
