#pragma once

#include "platform/Clock.h"

#include <QGradientStops>
#include <QWidget>

#include <memory>

namespace vq::scroll {

// The rail around a scrolling capture's region: left, top and right edges, open at the bottom,
// a dark shadow, a slowly turning spectrum with a violet glow and a thin white accent, all
// fading out toward the bottom; below the region three chevrons flow down while the capture
// runs and breathe while it is paused. Animations run on the platform clock and stand still
// under reduced motion.
class ScrollFrameBorderView final : public QWidget {
    Q_OBJECT
public:
    // rail: the rail's rectangle in the view (y down); clear: what is never drawn over (the
    // captured region); cue: the top chevron's tip, if any; spectrum: the turning gradient's stops.
    ScrollFrameBorderView(QRectF rail, QRectF clear, std::optional<QPointF> cue, QGradientStops spectrum,
                          QWidget* parent = nullptr);
    ~ScrollFrameBorderView() override;

    bool paused() const { return m_paused; }
    // A change redraws; the same value does nothing.
    void setPaused(bool paused);
    void setGeometryOfRail(QRectF rail, QRectF clear, std::optional<QPointF> cue);
    // One blink of the spectrum after a frame was joined.
    void pulse();
    void stopAnimations();

    // The picture at an animation time (seconds since the view was made), for checks.
    QImage renderAt(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void draw(QPainter& painter, double seconds) const;
    void drawChevrons(QPainter& painter, double seconds) const;
    void startTicking();
    double now() const;

    QRectF m_rail;
    QRectF m_clear;
    std::optional<QPointF> m_cue;
    QGradientStops m_spectrum;
    bool m_paused = true;
    std::shared_ptr<platform::Clock> m_clock;
    double m_start = 0;
    double m_pulseStart = -1;
    platform::Clock::TaskId m_tick = 0;
};

} // namespace vq::scroll
