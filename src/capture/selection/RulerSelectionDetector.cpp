/*
 * Puts inspection::RulerBoxDetector behind the SelectionDetector interface. The factory builds the
 * ruler detector from a picture and its size, then moves it into an adapter whose methods pass
 * their arguments and results through unchanged. Selection code can therefore work with the
 * interface without depending on the ruler detector's type.
 */
#include "capture/selection/SelectionDetector.h"

#include "inspection/RulerBoxDetector.h"

namespace vq::capture {

namespace {

class RulerSelectionDetector final : public SelectionDetector {
public:
    explicit RulerSelectionDetector(inspection::RulerBoxDetector detector) : m_detector(std::move(detector)) {}

    std::optional<QRectF> detect(QPointF point, std::optional<QRectF> searchRect) const override
    {
        return m_detector.detect(point, searchRect);
    }
    inspection::PointSnap snapPoint(const QList<QRectF>& candidates, std::optional<QRectF> screen, QPointF point,
                                    double threshold) const override
    {
        return m_detector.snapPoint(candidates, screen, point, threshold);
    }
    std::optional<double> snapVerticalEdge(const QList<QRectF>& candidates, std::optional<QRectF> screen, double x,
                                           double y0, double y1, double threshold) const override
    {
        return m_detector.snapVerticalEdge(candidates, screen, x, y0, y1, threshold);
    }
    std::optional<double> snapHorizontalEdge(const QList<QRectF>& candidates, std::optional<QRectF> screen, double y,
                                             double x0, double x1, double threshold) const override
    {
        return m_detector.snapHorizontalEdge(candidates, screen, y, x0, x1, threshold);
    }
    inspection::RectSnap snapMovingRect(const QList<QRectF>& candidates, QRectF rect, QRectF bounds,
                                        double threshold) const override
    {
        return m_detector.snapMovingRect(candidates, rect, bounds, threshold);
    }
    // Unlike detection and snapping this is not const: it changes the held detector, so it can't
    // be called through a const reference.
    void releasePixels() override { m_detector.releasePixels(); }

private:
    // Held by value, so it lives and dies with the adapter.
    inspection::RulerBoxDetector m_detector;
};

} // namespace

std::unique_ptr<SelectionDetector> makeRulerSelectionDetector(const QImage& image, QSizeF size)
{
    auto detector = inspection::RulerBoxDetector::create(image, size);
    // A null pointer tells the caller that no detector could be made for this picture and size; it
    // has to be checked before use.
    if (!detector) {
        return nullptr;
    }
    return std::make_unique<RulerSelectionDetector>(std::move(*detector));
}

} // namespace vq::capture
