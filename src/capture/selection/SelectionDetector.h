#pragma once

#include "inspection/MagneticSnap.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>

namespace vq::capture {

// What the overlay asks of the pixel box detector: boxes under the pointer and magnetic lines.
// All geometry in the overlay's top-down points. The real one reads the frozen image; tests
// give a fake with the lines they want.
class SelectionDetector {
public:
    virtual ~SelectionDetector() = default;
    virtual std::optional<QRectF> detect(QPointF point, std::optional<QRectF> searchRect) const = 0;
    virtual inspection::PointSnap snapPoint(const QList<QRectF>& candidates, std::optional<QRectF> screen,
                                            QPointF point, double threshold) const = 0;
    virtual std::optional<double> snapVerticalEdge(const QList<QRectF>& candidates, std::optional<QRectF> screen,
                                                   double x, double y0, double y1, double threshold) const = 0;
    virtual std::optional<double> snapHorizontalEdge(const QList<QRectF>& candidates, std::optional<QRectF> screen,
                                                     double y, double x0, double x1, double threshold) const = 0;
    virtual inspection::RectSnap snapMovingRect(const QList<QRectF>& candidates, QRectF rect, QRectF bounds,
                                                double threshold) const = 0;
    // Gives the pixel copy back; snapping to screen and window edges may still answer.
    virtual void releasePixels() = 0;
};

// A detector over image drawn at size points; nothing when the image is too small to search.
std::unique_ptr<SelectionDetector> makeRulerSelectionDetector(const QImage& image, QSizeF size);

} // namespace vq::capture
