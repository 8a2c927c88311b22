#pragma once

#include "inspection/SampleColor.h"
#include "skin/FlippedView.h"

#include <QImage>

#include <optional>

namespace vq::inspection {

// The magnifier that follows the pointer of the colour pickers: a round lens with the 7 x 7
// neighbourhood of the sampled pixel drawn as sharp squares, and a panel with the colour's HEX
// and RGB values. It draws in a fixed 148 x 184 design space scaled to its frame and never takes
// the mouse. Its host sets the colour and the neighbourhood, places, shows and hides it.
class ColorLoupe : public skin::FlippedView {
    Q_OBJECT
public:
    static constexpr double kDesignWidth = 148;
    static constexpr double kDesignHeight = 184;

    explicit ColorLoupe(QWidget* parent = nullptr);

    const std::optional<SampleColor>& sample() const { return m_sample; }
    void setSample(const std::optional<SampleColor>& sample, const QImage& grid);
    // Sizes the frame to the design size times max(0.1, min(1, height / 184, width / 148)).
    void fitSize(double availableWidth, double availableHeight);
    double scale() const { return m_scale; }

    // The drawing in design space (y down); nothing without a sample.
    static void draw(QPainter& painter, const std::optional<SampleColor>& sample, const QImage& grid);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SampleColor> m_sample;
    QImage m_grid;
    double m_scale = 1;
};

// The scale fitSize gives.
double colorLoupeScale(double availableWidth, double availableHeight);

// Where the screen picker puts a loupe of size loupe next to pointer p in a view of size bounds
// (both y down): below and right of the pointer, flipped left near the right edge and above near
// the bottom, always 8 points inside the view.
QPointF screenLoupeOrigin(QPointF p, QSizeF loupe, QSizeF bounds);

// Where the editor puts it next to anchor inside area: 18 points right of and below the anchor,
// flipped left or up where it would pass the area's right or bottom edge, then 4 points inside.
QPointF editorLoupeOrigin(QPointF anchor, QSizeF loupe, const QRectF& area);

} // namespace vq::inspection
