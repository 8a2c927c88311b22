/*
 * Reads a comparison's images in parallel and prepares their reduced copies ahead of display.
 */
#include "comparison/ComparedImages.h"

#include "editor/window/MotionImageCache.h"
#include "foundation/png/ParallelFor.h"

namespace vq::comparison {

QList<QImage> readComparedImages(int count, const std::function<QImage(int)>& read)
{
    QList<QImage> images(count);
    // The list has its full length beforehand, so workers fill their own slots and the order
    // follows the index.
    foundation::png::parallelFor(count, [&](int i) { images[i] = read(i); });
    return images;
}

QImage withReducedCopy(QImage image)
{
    editor::MotionImageCache::shared().prepare(image);
    return image;
}

} // namespace vq::comparison
