#pragma once

#include "annotations/NoteAnnotation.h"

#include <QRectF>

#include <optional>

namespace vq::annotations {

// Where a note's handles are measured: the image's pixel size and the canvas's window points
// per image pixel (at least 0.02; 1 without a canvas). Handle sizes and hit radii are window
// points divided by the view scale, so handles keep their size on screen at any zoom.
struct NoteHandleSpace {
    double width = 0;
    double height = 0;
    double viewScale = 1;
};

// The drawn radius of the edge dot, window points: grows with the font on screen, 4.2...7.4.
double noteEdgeDotRadius(const NoteAnnotation& note, const NoteHandleSpace& space);

// The edge dot's square, image pixels: just outside the bubble's rounded outline towards point
// (without one, towards the tip outside the bubble, else below the bottom edge near the right
// corner), kept with 1.5 window points inside the image.
QRectF noteEdgeDotRect(const NoteAnnotation& note, std::optional<QPointF> point, const NoteHandleSpace& space);

// Whether a press at point grabs the note's tip: within 16 window points of it, or within 11 of
// the leader's last 35 % when the leader is at least 16 image pixels long.
bool noteHitTip(const NoteAnnotation& note, QPointF point, const NoteHandleSpace& space);

// Whether a press at point grabs the edge dot drawn at dotRect: outside the bubble within
// max(15, 2.5 x radius) window points of its centre; inside, within 9, but never in the
// bubble's dead centre.
bool noteHitEdgeDot(const NoteAnnotation& note, QPointF point, const QRectF& dotRect, const NoteHandleSpace& space);

} // namespace vq::annotations
