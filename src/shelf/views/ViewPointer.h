#pragma once

#include <QList>
#include <QPointF>
#include <QRect>

namespace vq::shelf {

class FilmShelfView;

// Which points of the shelf view take the pointer, and hover from the controller's pointer
// passes. Points are in the view's coordinates (y down).

// The handle, the visible round buttons, the undo chip and the cards; everything while a drop is
// being accepted; only the handle while collapsed.
bool isInteractivePoint(const FilmShelfView& view, QPointF p);
// The same parts as rectangles, for the panel's input region: clicks elsewhere fall through.
QList<QRect> interactiveRegion(const FilmShelfView& view);
// Hot cards and the undo chip's hover from a pointer at p (far outside clears them).
void updateHover(FilmShelfView& view, QPointF p, bool animated);

} // namespace vq::shelf
