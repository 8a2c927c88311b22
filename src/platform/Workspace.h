#pragma once

#include "platform/Services.h"

#include <QUrl>

namespace vq::platform {

// The desktop's handling of links and files.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens url with the desktop's handler for its scheme; false when nothing could open it.
    virtual bool openUrl(const QUrl& url) = 0;
};

template <>
std::shared_ptr<Workspace> makeDefaultService<Workspace>();

} // namespace vq::platform
