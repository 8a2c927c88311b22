#include "skin/HUDIconCache.h"

#include "foundation/MemoryRelief.h"

namespace vq::skin {

QHash<QString, QImage>& hudIconCache()
{
    static QHash<QString, QImage> cache;
    // Memory relief empties the cache; icons are rendered again on the next draw.
    static const foundation::MemoryRelief::HandlerId relief =
        foundation::addMemoryReliefHandler(foundation::MemoryReliefStage::toolbarIcons, [] { cache.clear(); });
    Q_UNUSED(relief);
    return cache;
}

} // namespace vq::skin
