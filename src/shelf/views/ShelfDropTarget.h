#pragma once

#include "platform/ClockTask.h"

#include <QtCore/qnamespace.h>

#include <optional>

class QMimeData;

namespace vq::shelf {

class FilmShelfView;

// The shelf view as the destination of outside drags: drop mode, the highlight, and the drop
// itself, handed on through the view's onDrop… callbacks. A drag is followed from its first
// accepted entry until it ends or drops; its sequence (the desktop's count of drags begun) ties
// later moves to it. Owns the drag being followed and the delayed exit. Main thread.
class ShelfDropTarget {
public:
    explicit ShelfDropTarget(FilmShelfView& view) : m_view(view) {}

    // The action to answer a drag with, or none when it may not land here.
    std::optional<Qt::DropAction> dragOperation(const QMimeData& data, Qt::DropActions offered, quint64 sequence);
    bool beginTargeting(quint64 sequence, bool force);
    void endTargeting();
    // The drag left: the highlight goes 0.18 s later unless it comes back.
    void scheduleExit();
    // Reads the dropped items and hands them on; false when the drop is refused.
    bool performDrop(const QMimeData& data);
    // Drop mode and the drag being over the view; both react only to a change.
    void setAcceptingDrop(bool accepting);
    void setDropTargeted(bool targeted);
    void updateGlass();
    // The desktop's count of drags begun, for the drag over the view now.
    static quint64 currentDragSequence();

    std::optional<quint64> followedDrag() const { return m_dragSequence; }
    int exitGeneration() const { return m_exitGeneration; }

private:
    FilmShelfView& m_view;
    std::optional<quint64> m_dragSequence;
    int m_exitGeneration = 0;
    platform::ClockTask m_exitWork;
};

} // namespace vq::shelf
