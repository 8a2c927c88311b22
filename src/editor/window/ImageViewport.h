#pragma once

#include "editor/window/ViewportGeometry.h"
#include "skin/FlippedView.h"

#include <functional>
#include <optional>

namespace vq::editor {

class ImageCanvas;

// The zoomable view around the canvas: fits the image until the user zooms (Ctrl+wheel, the
// wheel alone, the zoom controls, the keys), zooms about the pointer, pans by a drag when the
// image overflows, keeps a smaller image centred. The canvas covers it; the geometry decides
// where the image lies. Prewarms the reduction of every image it shows (not of one hidden under
// the canvas's presentation base).
class ImageViewport : public skin::FlippedView {
    Q_OBJECT
public:
    explicit ImageViewport(ImageCanvas* canvas, QWidget* parent = nullptr);

    ImageCanvas* canvas() const { return m_canvas; }
    const ViewportGeometry& zoomState() const { return m_geometry; }
    double magnification() const { return m_geometry.magnification(); }
    bool followsFit() const { return m_geometry.followsFit(); }
    bool canPan() const { return m_geometry.canPan(); }
    double pixelZoom() const { return m_geometry.pixelZoom(); }

    // After the canvas's image may have changed: a new size fits again.
    void resetToImage();
    void fitToWindow();
    // Clamped to 0.02...8, about the image point (the visible centre without one).
    void setZoom(double magnification, std::optional<QPointF> imagePoint, bool report);
    void panBy(double dx, double dy);
    // The backing scale the percentage is measured against (the window's, 1 without one).
    double backingScale() const;

Q_SIGNALS:
    // A reported zoom, with the new magnification.
    void zoomed(double magnification);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void apply();
    void prewarmReduction();

    ImageCanvas* m_canvas;
    ViewportGeometry m_geometry;
};

} // namespace vq::editor
