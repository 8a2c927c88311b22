#pragma once

class QColor;
class QPainter;
class QPainterPath;
class QPainterPathStroker;

namespace vq::shelf {

// Fills the outline that stroker makes of polyline, a path of straight segments whose x grows
// from point to point (the plucked cord), in pieces of a few segments. Qt's antialiasing
// rasterizer takes several times longer over one long outline than over the same outline in
// pieces, and a plucked cord is filled twice a frame on the main thread. Each piece carries one
// segment more on both sides and is clipped to its own columns, cut at whole device pixels, so
// every pixel is painted once and exactly as the whole outline paints it. Where the painter's
// transform would put the cuts between device pixels the outline is filled whole.
void fillStrokedPolyline(QPainter& painter, const QPainterPath& polyline, const QPainterPathStroker& stroker,
                         const QColor& colour);

} // namespace vq::shelf
