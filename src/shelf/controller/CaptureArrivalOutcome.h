#pragma once

#include <QString>
#include <QUuid>

namespace vq::shelf {

// How the shelf took a capture, once it knows: kept (its record on disk and its card hung) or
// refused (the picture is the caller's to keep safe).
struct CaptureArrivalOutcome {
    bool kept = false;
    QUuid id; // the new record's, when kept
    qint64 evicted = 0; // the oldest records pushed out to make room
    bool reachedCapacity = false; // full now, nothing pushed out yet
    // What the shelf says about being full (on its status pill unless quiet), or empty.
    QString capacityNotice;
};

} // namespace vq::shelf
