#include "platform/DesktopWorkspace.h"

#include "platform/FakeWorkspace.h"
#include "platform/Services.h"

#include <QDesktopServices>

namespace vq::platform {

bool DesktopWorkspace::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

template <>
std::shared_ptr<Workspace> makeDefaultService<Workspace>()
{
    if (useFakes()) {
        return std::make_shared<FakeWorkspace>();
    }
    return std::make_shared<DesktopWorkspace>();
}

} // namespace vq::platform
