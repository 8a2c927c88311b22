#include "foundation/StandardDefaults.h"

#include "platform/Services.h"

namespace vq {

platform::Preferences& standardDefaults()
{
    return platform::service<platform::Preferences>();
}

} // namespace vq
