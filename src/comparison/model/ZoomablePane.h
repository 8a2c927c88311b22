#pragma once

namespace vq::comparison {

// One pane's zoom as the synchronised zoom drives it. The window's panes implement it over
// their viewports; tests over a bare viewport geometry.
class ZoomablePane {
public:
    virtual ~ZoomablePane() = default;

    virtual double magnification() const = 0;
    // One image pixel per device pixel: 1 / backing scale on a scale above 1.01, else 1.
    virtual double actualPixelMagnification() const = 0;
    // Fits the image in the pane and centres it, following the fit from then on (the pane's own
    // fit, which never shows the image larger than actual pixels).
    virtual void fitOwn() = 0;
    // Sets the magnification, clamped, about the middle of the visible area; stops following
    // the fit. Reports nothing.
    virtual void zoomAboutCentre(double magnification) = 0;
    // Scrolls so the middle of the image lies in the middle of the visible area.
    virtual void centreOnImage() = 0;
};

} // namespace vq::comparison
