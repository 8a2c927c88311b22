#include "island/IslandShareDelegate.h"

namespace vq::island {

void IslandShareDelegate::choiceMade()
{
    // Queued to this object's (the main) thread; Qt drops the call when the delegate goes first.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT choiceReported(); }, Qt::QueuedConnection);
}

} // namespace vq::island
