/*
 * Supplies the default Haptics service: FakeHaptics when useFakes() holds, otherwise a NoHaptics
 * that does nothing.
 */
#include "platform/NoHaptics.h"

#include "platform/FakeHaptics.h"
#include "platform/Services.h"

namespace vq::platform {

template <>
std::shared_ptr<Haptics> makeDefaultService<Haptics>()
{
    if (useFakes()) {
        return std::make_shared<FakeHaptics>();
    }
    return std::make_shared<NoHaptics>();
}

} // namespace vq::platform
