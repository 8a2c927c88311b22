#pragma once

#include <QCursor>
#include <QPainterPath>

namespace vq::shelf {

// The shelf's own hand cursors, 32 x 34 points with the hot spot at (16, 18): an open hand over
// what can be grabbed, a closed hand while dragging. Made once, on first use (main thread).
const QCursor& shelfGrabCursor();
const QCursor& shelfGrabbingCursor();

// Their outlines, in the cursor image's top-left coordinates.
QPainterPath shelfGrabCursorPath();
QPainterPath shelfGrabbingCursorPath();

} // namespace vq::shelf
