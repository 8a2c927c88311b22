#pragma once

#include "island/IslandButtons.h"
#include "island/IslandDrawContext.h"
#include "island/IslandSizes.h"
#include "platform/ClockTask.h"

#include <QWidget>

namespace vq::island {

// The island's content: holds the state and the screen's geometry, turns pointer input into
// signals and draws the body with the state's controls.
class IslandView : public QWidget {
    Q_OBJECT
public:
    explicit IslandView(QWidget* parent = nullptr, const IslandTextMeasurer& measurer = defaultIslandTextMeasurer());
    ~IslandView() override;

    // Hover and the tap on the compact body go to the owner (pointerTracked, compactBodyTapped)
    // instead of the view's own hover.
    void setManagesHoverExternally(bool external) { m_managesHoverExternally = external; }

    const IslandState& state() const { return m_model.state; }
    // Does nothing for a state equal to the current one.
    void setState(const IslandState& state);
    const IslandGeometry& metrics() const { return m_model.metrics; }
    void setMetrics(const IslandGeometry& metrics);
    bool darkAppearance() const { return m_dark; }
    void setDarkAppearance(bool dark);
    bool hovered() const { return m_model.hovered; }
    void setHovered(bool hovered);
    bool confirmingDiscard() const { return m_model.confirmingDiscard; }
    void cancelDiscardConfirmation();
    bool isInteractive() const { return isInteractiveState(m_model.state); }
    int recordingElapsedSeconds() const;

    std::optional<IslandButtonID> hoveredButton() const { return m_hoveredButton; }
    std::optional<IslandButtonID> pressedButton() const { return m_pressedButton; }
    bool tappedCompactBody() const { return m_tappedCompactBody; }

    // Animation values written by the controller's pulse.
    struct Animation {
        double pulsePhase = 0.5, waveTime = 0.65, systemAudioLevel = 0, microphoneLevel = 0, sweepAngle = 22;
    };
    const Animation& animation() const { return m_animation; }
    void setAnimation(const Animation& values);

    IslandViewModel model() const;
    // What a frame is drawn from; reduced motion is read from the desktop when the frame is made.
    IslandDrawInputs drawInputs() const;
    // Whether the window behind the view can be translucent (a compositor runs). Without one the
    // body is drawn opaque and the view shapes its window to the pixels the body covers
    // (islandBodyRegion), so no black corners show.
    bool translucent() const { return m_translucent; }
    void setTranslucent(bool translucent);
    // The body's outline in the view's coordinates.
    QPainterPath bodyShape() const;
    // Draws the current frame into a painter whose origin is the view's top-left.
    void drawFrame(QPainter& painter);
    const IslandSizes& sizes() const { return m_sizes; }
    QString accessibleLabel() const;
    // Whether a point (view coordinates) takes the click; elsewhere it passes through.
    bool takesPointAt(const QPointF& point) const;

    // Input, in view coordinates (the widget's events call these; tests may too).
    void pointerMoved(const QPointF& point);
    void pointerExited();
    void pressAt(const QPointF& point);
    void dragTo(const QPointF& point);
    void releaseAt(const QPointF& point);
    // Acts as a click on the control would (assistive technologies press controls this way);
    // nothing when the current layout has no such control.
    void activate(const IslandButtonID& id);

Q_SIGNALS:
    // A control was clicked or pressed through assistive technology, after the view's own part
    // (a pause or stop ends the discard confirmation; a discard is reported once confirmed).
    // rect: the control's frame in the view.
    void controlActivated(const vq::island::IslandButtonID& id, const QRectF& rect);
    void compactBodyTapped();
    void discardConfirmationChanged();
    void hoverChanged(bool hovered);
    // With hover managed outside: the pointer moved, inside the body or not, or left.
    void pointerTracked(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHoveredButton(std::optional<IslandButtonID> id);
    void setPressedButton(std::optional<IslandButtonID> id);
    void expandCompactBody();
    void dispatch(const IslandButtonID& id, const QRectF& rect);
    void discardTapped(const QRectF& rect);
    void updateAccessibility();
    void updateWindowShape();
    void updateLiveParts();

    IslandSizes m_sizes;
    IslandViewModel m_model;
    bool m_dark = true;
    Animation m_animation;
    std::optional<IslandButtonID> m_hoveredButton;
    std::optional<IslandButtonID> m_pressedButton;
    bool m_tappedCompactBody = false;
    std::optional<QPointF> m_compactTouchDownPoint;
    platform::ClockTask m_discardReset;
    bool m_translucent = true;
    bool m_shapedWindow = false;
    bool m_managesHoverExternally = false;
    IslandDrawCache m_drawCache;
};

} // namespace vq::island
