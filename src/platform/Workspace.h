#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace vq::platform {

// The desktop's handling of links and files.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens url with the desktop's handler for its scheme; false when nothing could open it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Shows the file or folder at path selected in the file manager; false when nothing could.
    virtual bool reveal(const QString& path) = 0;
};

template <class Interface>
std::shared_ptr<Interface> makeDefaultService();
template <>
std::shared_ptr<Workspace> makeDefaultService<Workspace>();

} // namespace vq::platform
