#include "platform/Preferences.h"
#include "platform/Services.h"

#include <QtDebug>

namespace vq::platform {

// Stands in until the file-backed preferences store is part of this tree; that store's strong
// definition replaces this weak one. Remove this file once it is in.
template <>
__attribute__((weak)) std::shared_ptr<Preferences> makeDefaultService<Preferences>()
{
    if (!useFakes()) {
        qWarning("vorquell: preferences are kept in memory only");
    }
    return std::make_shared<MemoryPreferences>();
}

} // namespace vq::platform
