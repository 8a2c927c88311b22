#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace vq::editor {

// The zoom and scroll position of an image in a view, without the view: the image is the
// document (one unit per image pixel), the view shows the part of it at `boundsOrigin`
// magnified by `magnification` points per pixel. A document smaller than the view stays
// centred (vertically only while centersVertically). Fits until the user zooms or pans.
class ViewportGeometry {
public:
    static constexpr double kMinimumMagnification = 0.02;
    static constexpr double kMaximumMagnification = 8.0;

    void setImageSize(const QSize& pixels) { m_image = pixels; }
    // Whether the image size differs from what the document had; a new size fits again.
    bool resetToImage(const QSize& pixels);
    void setViewSize(const QSizeF& points) { m_view = points; }
    void setBackingScale(double scale) { m_scale = scale; }
    void setCentersVertically(bool on) { m_centersVertically = on; }

    QSize imageSize() const { return m_image; }
    QSizeF viewSize() const { return m_view; }
    double magnification() const { return m_magnification; }
    QPointF boundsOrigin() const { return m_origin; }
    bool followsFit() const { return m_followsFit; }
    // The visible part of the document, in image pixels.
    QRectF clipBounds() const;

    // Never beyond one image pixel per device pixel; never below the minimum.
    double fitMagnification() const;
    // Fits and centres, and follows the fit again; true when the magnification changed.
    bool fitToWindow();
    // Sets the magnification (clamped) keeping the image point at its place in the view (the
    // centre of the view without one); stops following the fit.
    void setZoom(double magnification, std::optional<QPointF> imagePoint = std::nullopt);
    // Pans by a pointer movement in view points (y down); stops following the fit.
    void panBy(double dx, double dy);
    // Whether the magnified image overflows the view by more than half a point.
    bool canPan() const;
    // The magnification against device pixels (what the percentage shows).
    double pixelZoom() const;

    // Where the whole magnified image lies in the view's coordinates.
    QRectF imageRectInView() const;
    // The image pixel under a view point (not clamped).
    QPointF imagePointAt(const QPointF& viewPoint) const;

    // Keeps a proposed bounds origin inside the document, centring a smaller document.
    QPointF constrain(const QPointF& origin) const;

private:
    QSize m_image;
    QSizeF m_view{1, 1};
    double m_scale = 1;
    double m_magnification = 1;
    QPointF m_origin;
    bool m_followsFit = true;
    bool m_centersVertically = true;
};

// A pixel zoom as the zoom controls show it: "100%", "13%".
QString zoomPercentText(double pixelZoom);

// The wheel's zoom factor for a vertical delta: e^(0.012 dy) for a precise (trackpad) delta,
// e^(0.12 dy) for a wheel's lines.
double wheelZoomFactor(double deltaY, bool precise);

} // namespace vq::editor
