#include "annotations/ImagePixels.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

namespace vq::annotations {

void paintInImagePixels(QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) {
        return;
    }
    const qreal ratio = device->devicePixelRatioF();
    if (ratio == 1.0 || !(ratio > 0)) {
        return;
    }
    // The ratio is applied after the world transform; undo it there.
    painter.setWorldTransform(painter.worldTransform() * QTransform::fromScale(1 / ratio, 1 / ratio));
}

} // namespace vq::annotations
