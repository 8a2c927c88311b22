/*
 * Edits a caller's list of chosen ids in place, keeping the order in which they were chosen.
 */
#include "shelf/controller/SelectionList.h"

namespace vq::shelf {

void toggleSelectedID(const QUuid& id, QList<QUuid>& list)
{
    if (list.contains(id)) {
        // Unchoosing works even when the list is full.
        list.removeAll(id);
    } else if (list.size() < kSelectionLimit) {
        list.append(id);
    }
}

void pruneSelectedIDs(const QSet<QUuid>& present, QList<QUuid>& list)
{
    list.removeIf([&present](const QUuid& id) { return !present.contains(id); });
}

} // namespace vq::shelf
