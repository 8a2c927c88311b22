#include "island/IslandShareDelegate.h"

#include <QPointer>

namespace vq::island {

void IslandShareDelegate::choiceMade()
{
    // Queued to this object's (the main) thread; nothing runs once the delegate is gone.
    QPointer<IslandShareDelegate> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->onDone) {
                self->onDone();
            }
        },
        Qt::QueuedConnection);
}

} // namespace vq::island
