#pragma once

#include "skin/FlippedView.h"

#include <QPointF>

#include <optional>

namespace vq::inspection {

// A measurement in image pixels.
struct RulerMeasurement {
    double width = 0;
    double height = 0;
    double distance = 0;
    bool operator==(const RulerMeasurement&) const = default;
};

// The editor's pixel ruler over its canvas: the segment or box between the first and last ruler
// points (in this view's coordinates, so it follows the zoom) with its labels in image pixels.
// Clicks pass through to the canvas, which records the points.
class RulerOverlay : public skin::FlippedView {
    Q_OBJECT
public:
    explicit RulerOverlay(QWidget* parent = nullptr);

    std::optional<QPointF> a;
    std::optional<QPointF> b;
    std::optional<RulerMeasurement> measurement;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vq::inspection
