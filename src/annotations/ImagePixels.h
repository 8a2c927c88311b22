#pragma once

class QPainter;

namespace vq::annotations {

// Puts a painter that paints straight onto an image into that image's pixels. Qt measures such
// a painter in the image's logical units (pixels divided by its device pixel ratio), while notes
// and watermarks are placed in pixels: without this an image of ratio 2 would get them at twice
// their place and size. The painter's own transform is kept, in pixels. Other devices (windows,
// pixmaps) keep their logical units. Call after save() and undo with restore().
void paintInImagePixels(QPainter& painter);

} // namespace vq::annotations
