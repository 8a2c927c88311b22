#pragma once

#include "annotations/WatermarkGuides.h"
#include "platform/ClockTask.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace vq::annotations {

// The watermark mode's view over the canvas: the preview of the mark (drawn as it will be burnt
// in), the five position guides, the margin guides and the swipe hint. It takes no clicks: the
// canvas beneath hands gestures and hover points to the editor, which sets this view's state.
// Image pixels reach the view through the canvas's mapping.
class WatermarkOverlay : public QWidget {
    Q_OBJECT
public:
    explicit WatermarkOverlay(QWidget* parent = nullptr);

    // The image's size and how its pixels map into this view's coordinates.
    void setImageSpace(std::function<QSizeF()> imageSize, std::function<QTransform()> imageToOverlay);
    WatermarkGuideSpace space() const;

    const std::optional<annotations::WatermarkMark>& mark() const { return m_flags.mark; }
    void setMark(const std::optional<annotations::WatermarkMark>& mark);
    const WatermarkGuidePlacement& placement() const { return m_placement; }
    void setContent(const WatermarkContent& content);
    // Returns whether the value changed by more than 0.0001 (the guides then refresh).
    bool setMarginValue(bool vertical, double value);
    const WatermarkOverlayFlags& flags() const { return m_flags; }
    void setShowingMarginGuides(bool showing);
    void setCleanPreview(bool clean);
    void setSpacePreview(bool space);
    // Stored only when it appears, disappears or moves by at least one image pixel.
    void setHoverPoint(std::optional<QPointF> point);
    void setActive(bool active);
    void setOverlayEnabled(bool enabled);

    std::optional<annotations::WatermarkPosition> positionAt(QPointF imagePoint) const;
    double guideSize() const;

    // The six positions offered to assistive tools while active: positionSelected is emitted;
    // returns false (and does nothing) while the mode is not active.
    bool performAccessibilityAction(WatermarkPosition position);

    // Draws what the view shows with the painter in its coordinates.
    void drawContents(QPainter& painter) const;
    // Whether the unplaced guides' pulse runs (shown, breathing, motion not reduced).
    bool breathing() const { return m_pulse.isPending(); }

Q_SIGNALS:
    void positionSelected(vq::annotations::WatermarkPosition position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // Starts or stops the pulse; a running pulse goes on where it was, so refreshes never
    // restart the breathing.
    void updatePulse();
    void repaintGuides();
    // The mark drawn at the view's resolution, kept while the mark and the mapping stay: hover
    // and gestures repaint the guides without drawing a tiled mark again.
    const QImage& preview(const WatermarkGuideSpace& space, double devicePixelRatio) const;

    std::function<QSizeF()> m_imageSize;
    std::function<QTransform()> m_imageToOverlay;
    WatermarkGuidePlacement m_placement;
    WatermarkOverlayFlags m_flags;
    struct PreviewCache {
        std::optional<annotations::WatermarkMark> mark;
        QSizeF image;
        QTransform imageToOverlay;
        QSize size;
        double devicePixelRatio = 0;
        QImage rendered;
    };
    mutable PreviewCache m_cache;
    platform::ClockTask m_pulse;
    double m_pulseStart = 0;
};

} // namespace vq::annotations
