#pragma once

#include <QList>
#include <QSet>
#include <QUuid>

namespace vq::shelf {

inline constexpr int kSelectionLimit = 10;

// Chooses id (appended, while fewer than ten are chosen) or unchooses it (every occurrence).
void toggleSelectedID(const QUuid& id, QList<QUuid>& list);
// Keeps only the entries in present, in their order.
void pruneSelectedIDs(const QSet<QUuid>& present, QList<QUuid>& list);

} // namespace vq::shelf
