#pragma once

#include <QCursor>
#include <QPainterPath>

class QDrag;

namespace vq::shelf {

// The shelf's own hand cursors, 32 x 34 points with the hot spot at (16, 18): an open hand over
// what can be grabbed, a closed hand while dragging. Made once, on first use (main thread).
const QCursor& shelfGrabCursor();
const QCursor& shelfGrabbingCursor();

// The same cursor: the same shape and, for drawn cursors, the same picture.
bool sameCursor(const QCursor& a, const QCursor& b);
// During a drag the shelf's closed hand stands for every drop action.
void useShelfDragCursors(QDrag& drag);

// Their outlines, in the cursor image's top-left coordinates.
QPainterPath shelfGrabCursorPath();
QPainterPath shelfGrabbingCursorPath();

} // namespace vq::shelf
