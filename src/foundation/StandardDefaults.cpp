/*
 * Looks up the Preferences service on each call, keeping no reference itself.
 */
#include "foundation/StandardDefaults.h"

#include "platform/Services.h"

namespace vq::foundation {

platform::Preferences& standardDefaults()
{
    return platform::service<platform::Preferences>();
}

} // namespace vq::foundation
