#pragma once

#include <QGradient>
#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

class QPainter;

namespace vq::skin {

// Borders that turn (a ring's gradient colours moving round a panel's edges) are kept as pixels
// in bands along the edges, written by hand from Qt's own gradient colours, and copied onto the
// surface: stroked anew at every step, Qt shares their thousands of antialiased spans out to its
// helper threads and waits for them.

// The bands `thickness` pixels deep along the edges of `size`: top, left, right, bottom, or the
// whole size when the bands would meet.
std::vector<QRect> edgeBandRects(QSize size, int thickness);

// Qt's raster engine looks a gradient's colours up in a table of this many entries.
constexpr int kGradientTableSize = 1024;
// The gradient's table, premultiplied, as that engine fills it (drawn by Qt itself, so the colours
// and their rounding are the ones a gradient brush gets), at the given opacity.
std::vector<quint32> gradientTable(const QGradientStops& stops, double opacity = 1.0);

// Copies `part` (in the painter's coordinates) of a band's image lying at `band` onto the painter,
// as it is. Onto a surface of the image's own format (`straight`) Qt copies it on the calling
// thread; onto any other it converts the rows and shares a copy of 96 rows or more out to its
// helper threads, whose wake-ups cost far more than a band a few pixels wide: there it goes in
// pieces the calling thread copies.
void copyBandPart(QPainter& painter, const QImage& image, const QRect& band, const QRect& part, bool straight);

} // namespace vq::skin
