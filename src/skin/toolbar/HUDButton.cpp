/*
 * Turns mouse, hover and accessibility input on one toolbar button into signals, and holds the
 * state its painting reads. press(), mouseMoveEvent() and mouseReleaseEvent() each branch into
 * stepper, slider and plain button, and each kind has its own press state: m_pressedStepperPart,
 * m_draggingSlider or m_pressOrigin. For a plain button, a release inside leads to choose() unless
 * the hold timer has already reported a long press. Disabling or hiding the button goes through
 * cancelTracking(), which ends whatever is in progress. Setters repaint only when something
 * changed and do not emit signals.
 */
#include "skin/toolbar/HUDButton.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/MaskColor.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "skin/Palette.h"
#include "skin/ViewBehaviours.h"
#include "skin/toolbar/HUDButtonAccessible.h"
#include "skin/toolbar/HUDButtonDrawing.h"
#include "skin/toolbar/KeyGlyphs.h"
#include "skin/toolbar/SliderSettings.h"
#include "skin/toolbar/SliderValueMap.h"
#include "skin/toolbar/StitchBackgroundColor.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QMetaMethod>
#include <QStyleHints>

#include <cmath>

namespace vq::skin {

namespace {

platform::Clock& clock()
{
    return platform::service<platform::Clock>();
}

} // namespace

HUDButton::HUDButton(const QString& identifier, QWidget* parent)
    : QAbstractButton(parent), m_identifier(identifier), m_kind(toolKind(identifier))
{
    // The static initialiser runs once, for the first button built. installFactory() returns
    // nothing, so the comma expression supplies the value the variable needs.
    static const bool accessible = (QAccessible::installFactory(hudButtonAccessible), true);
    Q_UNUSED(accessible);
    m_ink = identifier == QLatin1String("stitchColor") ? storedStitchBackgroundColor().color() : paletteAlertRed();
    m_maskLabel = foundation::MaskColor{0, 0, 0}.colorName();
    m_sliderValue = initialSliderValue(identifier);
    resize(toolButtonSize(identifier).toSize());
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);

    // The title has to be set first, because the accessible name is copied from it. For "undo"
    // both are replaced below, but only when toolAccessibleDescription() has nothing for it.
    setTitle(toolTooltip(identifier));
    setAccessibleName(title());
    setObjectName(QStringLiteral("pirk-") + identifier);
    if (const QString description = toolAccessibleDescription(identifier); !description.isEmpty()) {
        setAccessibleDescription(description);
    } else if (identifier == QLatin1String("undo")) {
        setTitle(withLinuxKeyNames(foundation::localized(QStringLiteral("撤销 ⌘Z · 重做 ⌘⇧Z · 长按全部撤销"))));
        setAccessibleName(foundation::localized(QStringLiteral("撤销一步")));
        setAccessibleDescription(withLinuxKeyNames(
            foundation::localized(QStringLiteral("单击撤销一步，⌘⇧Z 重做，长按 0.65 秒撤销本次全部编辑"))));
    }

    TrackingOptions tracking = TrackingOption::enteredAndExited;
    // Only the stepper reacts to movement with no button down, to light the part under the
    // pointer. Drags reach the other kinds anyway, since Qt delivers moves while a button is held.
    if (isStepper()) {
        tracking |= TrackingOption::mouseMoved;
    }
    installTracking(*this, tracking);
    // Keyboard and accessibility presses arrive as clicked(); mouse presses are handled below.
    connect(this, &QAbstractButton::clicked, this, [this] { choose(); });
}

HUDButton::~HUDButton()
{
    stopHoldTimer();
}

void HUDButton::setTitle(const QString& title)
{
    // The owning surface shows the title in its own delayed label while the pointer rests on
    // the button; a native tooltip would appear beside it.
    setText(title);
}

void HUDButton::setActive(bool active)
{
    if (m_active == active) {
        return;
    }
    m_active = active;
    refreshAppearance();
}

void HUDButton::setSwatchColor(const QColor& color, SwatchField field)
{
    QColor& target = field == SwatchField::ink ? m_ink : m_maskColor;
    if (target == color) {
        return;
    }
    target = color;
    update();
}

void HUDButton::setMaskLabel(const QString& label)
{
    if (m_maskLabel != label) {
        m_maskLabel = label;
        update();
    }
}

void HUDButton::setSliderValue(double value)
{
    // NaN and infinity would also slip past the comparison below or upset the position arithmetic
    // when painting.
    if (!std::isfinite(value)) {
        return; // a value that cannot be shown or mapped keeps the current one
    }
    const double old = m_sliderValue;
    m_sliderValue = value;
    // The value is stored in any case; only the repaint is skipped for a tiny step, such as 0.5 to
    // 0.5004.
    if (std::abs(value - old) > 0.0005) {
        update();
    }
}

void HUDButton::setStepperText(const QString& text)
{
    if (m_stepperText != text) {
        m_stepperText = text;
        update();
    }
}

void HUDButton::setStepperCanDecrease(bool can)
{
    if (m_stepperCanDecrease != can) {
        m_stepperCanDecrease = can;
        update();
    }
}

void HUDButton::setStepperCanIncrease(bool can)
{
    if (m_stepperCanIncrease != can) {
        m_stepperCanIncrease = can;
        update();
    }
}

bool HUDButton::stepperPartAllowed(StepperPart part) const
{
    if (!isEnabled()) {
        return false;
    }
    switch (part) {
    case StepperPart::minus:
        return m_stepperCanDecrease;
    case StepperPart::plus:
        return m_stepperCanIncrease;
    // The middle part has no limit of its own, so being enabled is enough.
    case StepperPart::middle:
        break;
    }
    return true;
}

HUDButtonAppearance HUDButton::appearance() const
{
    return hudButtonAppearance(m_identifier, {isEnabled(), m_hot, m_active, isDown(), m_draggingSlider});
}

void HUDButton::refreshAppearance()
{
    // Nothing is cached: appearance() is worked out again from the current state during painting,
    // so a repaint is all that is needed.
    update();
}

void HUDButton::setHighlighted(bool highlighted)
{
    if (isDown() != highlighted) {
        setDown(highlighted);
        refreshAppearance();
    }
}

void HUDButton::stopHoldTimer()
{
    m_holdTask.cancel();
}

// Safe to call when nothing is in progress: each part checks or simply clears its own state. The
// drag flag is cleared before the signal, so a receiver that calls back into this method does not
// get a second false.
void HUDButton::cancelTracking()
{
    stopHoldTimer();
    m_pressOrigin.reset();
    m_held = false;
    setHighlighted(false);
    if (m_pressedStepperPart) {
        m_pressedStepperPart.reset();
        update();
    }
    if (m_draggingSlider) {
        m_draggingSlider = false;
        m_lastSliderDetent.reset();
        Q_EMIT sliderDragChanged(false);
        update();
    }
}

void HUDButton::resetHover()
{
    // With the flag cleared, a later leaveEvent() reports nothing and the next enterEvent()
    // reports the pointer as new.
    if (m_hot) {
        m_hot = false;
        refreshAppearance();
    }
    if (m_hoveredStepperPart) {
        m_hoveredStepperPart.reset();
        update();
    }
}

bool HUDButton::performLongPress()
{
    // Without a receiver for longPressed() this returns false, so the caller learns that nothing
    // happened. m_held stays untouched because no mouse press is involved.
    if (!isEnabled() || !tracksLongPress()) {
        return false;
    }
    Q_EMIT longPressed();
    return true;
}

void HUDButton::choose()
{
    Q_EMIT chosen();
}

bool HUDButton::tracksLongPress() const
{
    // Asked anew at each press, so connecting a receiver is what switches the hold timer on.
    return isSignalConnected(QMetaMethod::fromSignal(&HUDButton::longPressed));
}

void HUDButton::holdFired()
{
    m_holdTask.done();
    if (!m_pressOrigin || !isEnabled() || !isDown()) {
        return;
    }
    // Set before the signal: if a receiver disables or hides the button, cancelTracking() can
    // clear the flag again. It makes the coming release skip choose().
    m_held = true;
    Q_EMIT longPressed();
}

void HUDButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawHUDButton(painter, *this);
}

void HUDButton::mousePressEvent(QMouseEvent* event)
{
    press(event);
}

void HUDButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Clicks are counted on the program's clock, so the second press is just another press.
    press(event);
}

void HUDButton::press(QMouseEvent* event)
{
    event->accept();
    // The right click reports on press and returns before the click counter, so it never forms
    // part of a double click.
    if (event->button() == Qt::RightButton) {
        Q_EMIT secondaryChosen();
        return;
    }
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        return;
    }
    const QPointF point = event->position();
    const QStyleHints* hints = QGuiApplication::styleHints();
    // The style hint is in milliseconds and is divided to give seconds: 400 becomes 0.4. Every
    // accepted left press is counted, though only the slider uses the result.
    const int clickCount = m_clicks.press(clock().uptime(), point, hints->mouseDoubleClickInterval() / 1000.0,
                                          hints->mouseDoubleClickDistance());

    if (isStepper()) {
        const StepperPart part = stepperPartAt(point.x(), width());
        // A press on a part at its limit is remembered as no press, so its release emits nothing.
        m_pressedStepperPart = stepperPartAllowed(part) ? std::optional(part) : std::nullopt;
        update();
        return;
    }
    if (isSlider()) {
        // The second press resets the value and starts no drag, so moves before the release are
        // ignored. It still emits sliderDragChanged(false), which means receivers can get a false
        // with no true just before it.
        if (clickCount == 2) {
            m_lastSliderDetent.reset();
            setSliderValue(sliderResetValue(m_identifier));
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
            Q_EMIT sliderChanged(m_sliderValue);
            Q_EMIT sliderDragChanged(false);
            return;
        }
        m_draggingSlider = true;
        m_lastSliderDetent.reset();
        Q_EMIT sliderDragChanged(true);
        // The press itself already moves the value to the pointer, before any movement.
        dragSlider(point);
        update();
        return;
    }
    // Must come before the lines below, since it clears m_pressOrigin, the highlight and a
    // leftover m_held.
    cancelTracking();
    m_pressOrigin = point;
    setHighlighted(true);
    if (tracksLongPress()) {
        m_holdTask.after(kLongPressSeconds, foundation::weakly(*this, [](HUDButton& button) { button.holdFired(); }));
    }
}

void HUDButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    // toPoint() rounds to the nearest pixel. In a button 40 wide, x = 39.4 becomes 39 and is
    // inside, while 39.6 becomes 40 and is outside.
    const bool inside = rect().contains(point.toPoint());
    if (!(event->buttons() & Qt::LeftButton)) {
        // Hover over the stepper: its parts light up under the pointer.
        if (isStepper()) {
            const StepperPart part = stepperPartAt(point.x(), width());
            if (m_hoveredStepperPart != part) {
                // A part at its limit is stored here too; the drawing code decides that it gets no
                // highlight.
                m_hoveredStepperPart = part;
                update();
            }
        }
        return;
    }
    if (isStepper()) {
        const StepperPart part = stepperPartAt(point.x(), width());
        const std::optional<StepperPart> hovered =
            inside && stepperPartAllowed(part) ? std::optional(part) : std::nullopt;
        if (hovered != m_hoveredStepperPart) {
            m_hoveredStepperPart = hovered;
            update();
        }
        return;
    }
    if (isSlider()) {
        // There is no test for inside: a drag goes on when the pointer leaves the button, and
        // dragSlider() clamps the position.
        if (m_draggingSlider) {
            dragSlider(point);
        }
        return;
    }
    if (!m_pressOrigin) {
        return;
    }
    setHighlighted(inside);
    // Leaving or drifting too far ends the hold for good, though the highlight returns when the
    // pointer does. From (10, 10), a move to (15, 15) is 7.07 long and keeps the timer; (16, 16)
    // is 8.49 and stops it.
    if (m_holdTask.isPending() && (!inside || QLineF(point, *m_pressOrigin).length() > kLongPressSlop)) {
        stopHoldTimer();
    }
}

void HUDButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF point = event->position();
    const bool inside = rect().contains(point.toPoint());
    if (isStepper()) {
        const std::optional<StepperPart> pressed = m_pressedStepperPart;
        m_pressedStepperPart.reset();
        const StepperPart under = stepperPartAt(point.x(), width());
        m_hoveredStepperPart = inside ? std::optional(under) : std::nullopt;
        update();
        // The release has to land on the part that was pressed, and the limit is checked again
        // because it may have changed during the press.
        if (pressed && inside && under == *pressed && isEnabled() && stepperPartAllowed(*pressed)) {
            Q_EMIT stepped(int(*pressed));
        }
        return;
    }
    if (isSlider()) {
        const bool wasDragging = m_draggingSlider;
        m_draggingSlider = false;
        m_lastSliderDetent.reset();
        update();
        // If cancelTracking() already ended the drag, the flag was false by now and the end is not
        // reported twice.
        if (wasDragging) {
            Q_EMIT sliderDragChanged(false);
        }
        return;
    }
    if (!m_pressOrigin) {
        return;
    }
    // m_held has to be read before cancelTracking() clears it. A press that became a long press
    // must not count as a click as well.
    if (!isEnabled() || m_held) {
        cancelTracking();
        return;
    }
    // Tracking ends before choose(), so receivers see a button that is no longer pressed.
    cancelTracking();
    if (inside) {
        choose();
    }
}

void HUDButton::contextMenuEvent(QContextMenuEvent* event)
{
    // The right click was handled on press; the pill behind must not open a menu of its own.
    event->accept();
}

void HUDButton::enterEvent(QEnterEvent* event)
{
    if (isStepper()) {
        m_hoveredStepperPart = stepperPartAt(event->position().x(), width());
        update();
    }
    if (!m_hot) {
        m_hot = true;
        refreshAppearance();
        Q_EMIT hoverChanged(this, true);
    }
}

void HUDButton::leaveEvent(QEvent*)
{
    if (m_hoveredStepperPart) {
        m_hoveredStepperPart.reset();
        update();
    }
    if (m_hot) {
        m_hot = false;
        refreshAppearance();
        Q_EMIT hoverChanged(this, false);
    }
}

void HUDButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            // A slider drag cut short here still reports its end, and a pending hold is stopped.
            cancelTracking();
        }
        update();
    }
    QAbstractButton::changeEvent(event);
}

void HUDButton::hideEvent(QHideEvent* event)
{
    cancelTracking();
    QAbstractButton::hideEvent(event);
}

void HUDButton::dragSlider(QPointF point)
{
    const QRectF track = sliderTrackRect(m_identifier, size());
    // The pointer as a fraction of the track: with the track from 30 to 130, x = 75 gives 0.45 and
    // x = 140 is clamped to 1.
    const double t = std::clamp((point.x() - track.left()) / track.width(), 0.0, 1.0);
    const auto detent = nearestDetent(sliderDetents(m_identifier), t, sliderSnapTolerance(m_identifier, track.width()));
    double value = 0;
    if (detent) {
        value = normalizedSliderValue(m_identifier, *detent);
        // The feedback plays once on reaching a detent. Leaving it clears the memory, so coming
        // back plays it again.
        if (m_lastSliderDetent != detent) {
            m_lastSliderDetent = detent;
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::adjust);
        }
    } else {
        m_lastSliderDetent.reset();
        value = sliderValueAt(m_identifier, t);
    }
    // The stored value moves only together with the signal, so small differences are measured from
    // the last value kept.
    if (sliderReportsChange(m_identifier, m_sliderValue, value)) {
        setSliderValue(value);
        Q_EMIT sliderChanged(value);
    }
}

} // namespace vq::skin
