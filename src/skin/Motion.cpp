#include "skin/Motion.h"

#include <mutex>

namespace vq {

namespace {
std::mutex& providerMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::function<bool()>& provider()
{
    static std::function<bool()> p;
    return p;
}
} // namespace

bool reducedMotion()
{
    std::function<bool()> p;
    {
        std::lock_guard lock(providerMutex());
        p = provider();
    }
    return p && p();
}

void setReducedMotionProvider(std::function<bool()> p)
{
    std::lock_guard lock(providerMutex());
    provider() = std::move(p);
}

} // namespace vq
