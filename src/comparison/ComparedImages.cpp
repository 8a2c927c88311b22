#include "comparison/ComparedImages.h"

#include "foundation/png/ParallelFor.h"

namespace vq::comparison {

QList<QImage> readComparedImages(int count, const std::function<QImage(int)>& read)
{
    QList<QImage> images(count);
    png::parallelFor(count, [&](int i) { images[i] = read(i); });
    return images;
}

} // namespace vq::comparison
