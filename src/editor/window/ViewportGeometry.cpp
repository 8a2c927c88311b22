/*
 * Computes zoom and scroll positions from the image size, view size and screen scale. The
 * magnification and the origin, which is the image point at the view's top left, are the shared
 * state; clipBounds derives the visible part from them and constrain keeps it valid. Setting a
 * size recalculates nothing, so fitToWindow has to follow while the fit is followed. The image
 * size must be set before that.
 */
#include "editor/window/ViewportGeometry.h"

#include <algorithm>
#include <cmath>

namespace vq::editor {

// A new size turns following on but leaves the magnification and origin as they were.
bool ViewportGeometry::resetToImage(const QSize& pixels)
{
    if (pixels == m_image) {
        return false;
    }
    m_image = pixels;
    m_followsFit = true;
    return true;
}

QRectF ViewportGeometry::clipBounds() const
{
    // Keeps the division finite at a magnification of zero.
    const double m = std::max(m_magnification, 0.0001);
    return {m_origin, QSizeF(m_view.width() / m, m_view.height() / m)};
}

double ViewportGeometry::fitMagnification() const
{
    // At scale 2 the cap is 0.5. An image of 4000 by 1000 in a view of 800 by 600 then gets
    // min(0.2, 0.6, 0.5) = 0.2.
    const double cap = m_scale > 1.01 ? 1 / m_scale : 1;
    // A zero side gives an infinite ratio there: the other side and the cap decide.
    const double w = std::max(m_view.width(), 1.0) / double(m_image.width());
    const double h = std::max(m_view.height(), 1.0) / double(m_image.height());
    return std::max(kMinimumMagnification, std::min({w, h, cap}));
}

QPointF ViewportGeometry::constrain(const QPointF& proposed) const
{
    const QSizeF r = clipBounds().size();
    const double dw = m_image.width();
    const double dh = m_image.height();
    double x = proposed.x();
    double y = proposed.y();
    if (r.width() > dw) {
        // Centring gives a negative origin: 100 pixels in a visible width of 300 start at -100.
        x = (dw - r.width()) * 0.5;
    } else {
        x = std::clamp(x, 0.0, dw - r.width());
    }
    if (r.height() > dh) {
        y = m_centersVertically ? (dh - r.height()) * 0.5 : 0;
    } else {
        y = std::clamp(y, 0.0, dh - r.height());
    }
    return {x, y};
}

bool ViewportGeometry::fitToWindow()
{
    m_followsFit = true;
    const double f = fitMagnification();
    const double d = std::abs(m_magnification - f);
    if (d > 0.000001) {
        m_magnification = f;
    }
    const QSizeF b = clipBounds().size();
    const QPointF target =
        constrain(QPointF((m_image.width() - b.width()) * 0.5, (m_image.height() - b.height()) * 0.5));
    if (std::abs(target.x() - m_origin.x()) > 0.01 || std::abs(target.y() - m_origin.y()) > 0.01) {
        m_origin = target;
    }
    return d > 0.000001;
}

void ViewportGeometry::setZoom(double magnification, std::optional<QPointF> point)
{
    m_followsFit = false;
    const QRectF bounds = clipBounds();
    const QPointF p = point.value_or(bounds.center());
    const double m = std::min(std::max(kMinimumMagnification, magnification), kMaximumMagnification);
    // The point keeps its place in the view.
    const QPointF inView = (p - m_origin) * m_magnification;
    // Set after inView used the old value and before constrain reads the new one. Going from 1 to
    // 2 around x 100 with origin 0 moves the origin to 100 - 100 / 2 = 50.
    m_magnification = m;
    m_origin = constrain(p - inView / m);
}

void ViewportGeometry::panBy(double dx, double dy)
{
    m_followsFit = false;
    const double m = std::max(m_magnification, 0.0001);
    // Dragging right moves the origin left, so the image follows the pointer.
    m_origin = constrain(QPointF(m_origin.x() - dx / m, m_origin.y() - dy / m));
}

bool ViewportGeometry::canPan() const
{
    const double m = m_magnification;
    return m_image.width() * m > m_view.width() + 0.5 || m_image.height() * m > m_view.height() + 0.5;
}

double ViewportGeometry::pixelZoom() const
{
    // At scale 2 a magnification of 0.5 reads as 1, which is 100%.
    return m_scale > 1.01 ? m_magnification / std::max(1 / m_scale, 0.01) : m_magnification;
}

QRectF ViewportGeometry::imageRectInView() const
{
    const double m = m_magnification;
    return {-m_origin.x() * m, -m_origin.y() * m, m_image.width() * m, m_image.height() * m};
}

QPointF ViewportGeometry::imagePointAt(const QPointF& viewPoint) const
{
    return m_origin + viewPoint / std::max(m_magnification, 0.0001);
}

QString zoomPercentText(double pixelZoom)
{
    const double n = pixelZoom * 100;
    return QStringLiteral("%1%").arg(qint64(n < 0 ? -std::round(-n) : std::round(n)));
}

double wheelZoomFactor(double deltaY, bool precise)
{
    // The exponential makes opposite deltas cancel out.
    return std::exp((precise ? 0.012 : 0.12) * deltaY);
}

} // namespace vq::editor
