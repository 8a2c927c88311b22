#include "skin/HUDIconCache.h"

namespace vq {

QHash<QString, QImage>& hudIconCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

} // namespace vq
