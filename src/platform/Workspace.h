#pragma once

#include "platform/Services.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace vq::platform {

// The desktop's handling of links and files.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens url with the desktop's handler for its scheme; false when nothing could open it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Opens url and reports later, on the main thread, whether its handler really opened it
    // (for a folder: whether the file manager ran without an error).
    virtual void openUrlReporting(const QUrl& url, std::function<void(bool opened)> done) { done(openUrl(url)); }
    // Shows the file or folder at path selected in the file manager; false when nothing could.
    virtual bool reveal(const QString& path) = 0;
    // Opens a new mail in the user's mail program with the file at path attached; false when
    // none could be started.
    virtual bool composeMail(const QString& attachmentPath) = 0;
};

template <>
std::shared_ptr<Workspace> makeDefaultService<Workspace>();

} // namespace vq::platform
