#pragma once

#include "skin/toolbar/ClickCounter.h"
#include "skin/toolbar/HUDButtonAppearance.h"
#include "skin/toolbar/StepperPart.h"
#include "skin/toolbar/ToolIdentifiers.h"

#include "platform/ClockTask.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace vq::skin {

// A button of the dark editor, comparison and stitching toolbars. The tool identifier fixes its
// size, title, glyph, look and kind of interaction (click, long press, slider, stepper). It
// never acts by itself: it reports through its signals.
class HUDButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class SwatchField { ink, maskColor };

    explicit HUDButton(const QString& identifier, QWidget* parent = nullptr);
    ~HUDButton() override;

    const QString& identifierName() const { return m_identifier; }
    ToolKind kind() const { return m_kind; }

    // The title: the tooltip text at first; owners replace it with state-dependent texts. The
    // owner shows it in its own label (hoverChanged); the button sets no native tooltip.
    QString title() const { return text(); }
    void setTitle(const QString& title);

    bool hot() const { return m_hot; }
    bool active() const { return m_active; }
    void setActive(bool active);
    // The mouse is down on the button.
    bool highlighted() const { return isDown(); }

    const QColor& ink() const { return m_ink; }
    const QColor& maskColor() const { return m_maskColor; }
    void setSwatchColor(const QColor& color, SwatchField field);
    const QString& maskLabel() const { return m_maskLabel; }
    void setMaskLabel(const QString& label);

    double sliderValue() const { return m_sliderValue; }
    void setSliderValue(double value);
    bool draggingSlider() const { return m_draggingSlider; }
    std::optional<double> lastSliderDetent() const { return m_lastSliderDetent; }

    const QString& stepperText() const { return m_stepperText; }
    void setStepperText(const QString& text);
    bool stepperCanDecrease() const { return m_stepperCanDecrease; }
    void setStepperCanDecrease(bool can);
    bool stepperCanIncrease() const { return m_stepperCanIncrease; }
    void setStepperCanIncrease(bool can);
    std::optional<StepperPart> hoveredStepperPart() const { return m_hoveredStepperPart; }
    std::optional<StepperPart> pressedStepperPart() const { return m_pressedStepperPart; }
    // A part may be used: the button is enabled and, for minus and plus, the stepper allows it.
    bool stepperPartAllowed(StepperPart part) const;

    // The current press has already reported its long press.
    bool held() const { return m_held; }
    bool holdTimerRunning() const { return m_holdTask.isPending(); }

    HUDButtonAppearance appearance() const;
    // Redraws with the background of the current state.
    void refreshAppearance();
    // Ends any press, stepper press and slider drag.
    void cancelTracking();
    // Drops the hover state without reporting it (the pill moved its buttons).
    void resetHover();
    // The long press as an accessibility action: true when it was reported.
    bool performLongPress();
    // The click action.
    void choose();

    static constexpr double kLongPressSeconds = 0.65;
    static constexpr double kLongPressSlop = 8;

Q_SIGNALS:
    void chosen();
    void secondaryChosen(); // right click
    // A press held for 0.65 s. Only a button with a receiver for it tracks the hold.
    void longPressed();
    void hoverChanged(vq::skin::HUDButton* button, bool inside);
    void sliderChanged(double value);
    void sliderDragChanged(bool dragging); // drag began (true) or ended
    void stepped(int step); // -1, 0 or +1

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void press(QMouseEvent* event);
    void setHighlighted(bool highlighted);
    void holdFired();
    void stopHoldTimer();
    bool tracksLongPress() const;
    void dragSlider(QPointF point);
    bool isStepper() const { return m_kind == ToolKind::stepper; }
    bool isSlider() const { return m_kind == ToolKind::slider; }

    QString m_identifier;
    ToolKind m_kind;
    bool m_hot = false;
    bool m_active = false;
    QColor m_ink;
    QColor m_maskColor = QColor(0, 0, 0);
    QString m_maskLabel;
    double m_sliderValue = 1.0;
    QString m_stepperText;
    bool m_stepperCanDecrease = true;
    bool m_stepperCanIncrease = true;
    std::optional<StepperPart> m_hoveredStepperPart;
    std::optional<StepperPart> m_pressedStepperPart;
    platform::ClockTask m_holdTask;
    std::optional<QPointF> m_pressOrigin;
    bool m_held = false;
    bool m_draggingSlider = false;
    std::optional<double> m_lastSliderDetent;
    ClickCounter m_clicks;
};

} // namespace vq::skin
