#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace vq::test {

// Pins the interface font to DejaVu Sans (Noto Sans CJK fills in Chinese and Japanese), so
// measured widths do not depend on the desktop's font.
void pinInterfaceFont();

// A cleared premultiplied ARGB image of size points at scale 1.
QImage blankImage(QSize size, QColor fill = Qt::transparent);

// The widget drawn over a backdrop colour, the way it would show on a surface.
QImage renderOver(QWidget& widget, QColor backdrop);

// The bounds of the pixels whose alpha is above threshold (null when there are none).
QRect inkBounds(const QImage& image, int threshold = 60);

// A gallery page: a gradient backdrop like a light or dark desktop, points large at the scale.
QImage galleryCanvas(QSize points, bool dark, double scale = 2.0);

// Writes a gallery page into the folder and prints its path; says why and answers false when
// it cannot.
bool saveGalleryImage(const QImage& image, const QString& folder, const QString& name);

// True when two colours differ by at most tolerance in every channel.
bool near(QColor a, QColor b, int tolerance = 6);

} // namespace vq::test
