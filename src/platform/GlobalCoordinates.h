#pragma once

#include <QPointF>
#include <QRectF>

namespace vq::platform {

// The one place that converts between Qt's global coordinates (y down, origin at the top-left of
// the virtual desktop) and the program's global space (y up, origin at the bottom-left of the
// primary display). Built from the primary display's Qt geometry.
class GlobalCoordinates {
public:
    explicit GlobalCoordinates(const QRectF& primaryQtGeometry) : m_primary(primaryQtGeometry) {}
    // From the current primary screen (an empty geometry when there is none).
    static GlobalCoordinates current();

    QPointF pointFromQt(const QPointF& p) const;
    QPointF pointToQt(const QPointF& p) const;
    QRectF rectFromQt(const QRectF& r) const;
    QRectF rectToQt(const QRectF& r) const;

private:
    QRectF m_primary;
};

} // namespace vq::platform
