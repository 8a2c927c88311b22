/*
 * Turns mouse events on a round button into a click, a long press or a drag after one, and keeps
 * the values it is drawn from. When longPressed is heard, a left press starts m_holdWork, a timer,
 * and arms m_pressHold, which compares event times; either the timer or a late release leads to
 * hold(). Drawing goes through paintButton(), called by the widget itself or by paintOverhang()
 * for a button swollen past its bounds. Changes of scale, pose or visibility end in
 * overhangChanged().
 */
#include "shelf/views/ShelfActionButton.h"

#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Pointer.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/views/RoundActionButton.h"
#include "shelf/views/ShelfActionButtonAccessible.h"
#include "skin/Motion.h"

#include <QAccessible>

#include <QMetaMethod>
#include <QMouseEvent>

#include <algorithm>
#include <QPainter>
#include <QPointer>

namespace vq::shelf {

ShelfActionButton::ShelfActionButton(QString symbol, QString title, QString help, QWidget* parent)
    : skin::FlippedView(parent), m_symbol(std::move(symbol)), m_title(std::move(title)), m_help(std::move(help))
{
    // The static's initialiser installs the factory once, with the first button made.
    static const bool accessible = (QAccessible::installFactory(shelfActionButtonAccessible), true);
    Q_UNUSED(accessible);
    setAccessibleName(m_title);
    applyHelp();
    resize(26, 26);
}

ShelfActionButton::~ShelfActionButton()
{
    if (m_pulseTask != 0) {
        platform::service<platform::Clock>().cancel(m_pulseTask);
    }
}

void ShelfActionButton::setTitle(const QString& title)
{
    m_title = title;
    setAccessibleName(title);
    applyHelp();
}

void ShelfActionButton::setSymbol(const QString& symbol)
{
    if (symbol != m_symbol) {
        m_symbol = symbol;
        update();
    }
}

void ShelfActionButton::applyHelp()
{
    // Custom help that is set but empty still wins and empties the tooltip; only an unset one
    // falls back to helpText().
    const QString help = m_customHelp.value_or(helpText());
    setAccessibleDescription(help);
    setToolTip(help);
}

RoundButtonLook ShelfActionButton::look() const
{
    RoundButtonLook look;
    static_cast<RoundButtonState&>(look) = m_round;
    look.symbol = m_symbol;
    look.highlighted = m_pressed;
    look.pulseAlpha = m_pulseAlpha;
    return look;
}

// Leaves its transform and opacity on the painter, so a caller that draws more afterwards must
// save and restore around it.
void ShelfActionButton::paintButton(QPainter& painter) const
{
    if (m_entrance != EntrancePose{}) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre + QPointF(m_entrance.dx, 0));
        painter.scale(m_entrance.scale, m_entrance.scale);
        painter.translate(-centre);
        painter.setOpacity(painter.opacity() * m_entrance.opacity);
    }
    if (m_fxScale != 1.0) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(m_fxScale, m_fxScale);
        painter.translate(-centre);
    }
    drawRoundActionButton(painter, look(), QSizeF(size()));
}

void ShelfActionButton::paintEvent(QPaintEvent*)
{
    if (overhangCarried() && !overhangRect().isEmpty()) {
        return; // swollen past its bounds: the effects layer paints it whole
    }
    QPainter painter(this);
    paintButton(painter);
}

QRectF ShelfActionButton::overhangRect() const
{
    if (isHidden()) {
        return {};
    }
    if (m_entrance != EntrancePose{}) {
        // Drawn aside (over the capture button) while it springs out.
        const QRectF bounds(rect());
        // An effect scale below 1 is not counted, so the rect errs on the large side while the
        // button shrinks. With dx -30, scale 0.5 and effect scale 1.2, a 26 point button spans x
        // from -25.8 to -8.2, margin included.
        const QSizeF size = bounds.size() * m_entrance.scale * std::max(m_fxScale, 1.0);
        const QPointF centre = bounds.center() + QPointF(m_entrance.dx, 0);
        return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).adjusted(-1, -1, 1, 1);
    }
    return swollen(QRectF(rect()), m_fxScale);
}

void ShelfActionButton::setEntrancePose(const EntrancePose& pose)
{
    if (pose == m_entrance) {
        return;
    }
    m_entrance = pose;
    update();
    overhangChanged();
}

void ShelfActionButton::paintOverhang(QPainter& painter) const
{
    paintButton(painter);
}

void ShelfActionButton::setFxScale(double scale)
{
    if (const auto next = snapFxScale(m_fxScale, scale)) {
        m_fxScale = *next;
        update();
    }
    // Also when only the colours moved: a carried button is repainted where it overhangs.
    overhangChanged();
}

// Stores without repainting. setFxScale() updates the widget only when the scale moves, so new
// colours at a steady scale need an update() from the caller.
void ShelfActionButton::setPlusEffects(double backingBlend, double tintBlend, double rotateBlend, double landFlashAlpha,
                                       double landRimAlpha)
{
    m_round.plusBackingBlend = backingBlend;
    m_round.plusTintBlend = tintBlend;
    m_round.plusRotateBlend = rotateBlend;
    m_round.plusLandFlashAlpha = landFlashAlpha;
    m_round.plusLandRimAlpha = landRimAlpha;
}

void ShelfActionButton::setManageUndoMotion(double rotation, double breath)
{
    m_round.manageUndoRotation = rotation;
    m_round.manageUndoBreath = breath;
}

void ShelfActionButton::resetPlusEffects()
{
    RoundButtonState& r = m_round;
    // Read before the values are cleared. Exact comparison works for the scale because
    // snapFxScale() turns near misses into exactly 1.
    const bool atRest = r.plusBackingBlend == 0 && r.plusRotateBlend == 0 && r.plusTintBlend == 0
        && r.plusLandFlashAlpha == 0 && r.plusLandRimAlpha == 0 && m_fxScale == 1.0;
    r.plusBackingBlend = r.plusRotateBlend = r.plusTintBlend = r.plusLandFlashAlpha = r.plusLandRimAlpha = 0;
    m_fxScale = 1.0;
    if (!atRest) {
        update();
        overhangChanged();
    }
}

void ShelfActionButton::startPulse()
{
    stopPulse();
    if (skin::reducedMotion()) {
        update();
        return;
    }
    auto& clock = platform::service<platform::Clock>();
    m_pulseAlpha = 0.95;
    m_pulseStart = clock.uptime();
    update();
    // Brightness follows the clock rather than a count of ticks, so late ticks skip ahead instead
    // of stretching the pulse. With ticks on time, 0.55 s ends at the 17th.
    m_pulseTask = clock.every(1.0 / 30, foundation::weakly(*this, [](ShelfActionButton& button) {
                                  const double elapsed =
                                      platform::service<platform::Clock>().uptime() - button.m_pulseStart;
                                  if (elapsed >= kPulseDuration) {
                                      button.stopPulse();
                                      return;
                                  }
                                  button.m_pulseAlpha = pulseAlphaAt(elapsed);
                                  button.update();
                              }));
}

void ShelfActionButton::stopPulse()
{
    if (m_pulseTask != 0) {
        platform::service<platform::Clock>().cancel(m_pulseTask);
        m_pulseTask = 0;
    }
    if (m_pulseAlpha != 0) {
        m_pulseAlpha = 0;
        update();
    }
}

void ShelfActionButton::hideEvent(QHideEvent* event)
{
    skin::FlippedView::hideEvent(event);
    // A hidden button keeps no animation running, nor a press.
    stopPulse();
    cancelHold();
    overhangChanged();
}

void ShelfActionButton::showEvent(QShowEvent* event)
{
    skin::FlippedView::showEvent(event);
    overhangChanged();
}

bool ShelfActionButton::hearsLongPress() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ShelfActionButton::longPressed));
}

// Clearing m_pressOrigin is what makes later moves and the release of this press do nothing here.
// Nothing is repainted, so a visible button needs an update() after it.
void ShelfActionButton::cancelHold()
{
    m_holdWork.cancel();
    m_pressHold.cancel();
    m_pressOrigin.reset();
    m_held = false;
    m_pressed = false;
}

bool ShelfActionButton::performLongPress()
{
    if (!isEnabled() || !hearsLongPress()) {
        return false;
    }
    Q_EMIT longPressed();
    return true;
}

void ShelfActionButton::mousePressEvent(QMouseEvent* event)
{
    // Accepted before any check, so a middle click or a right click nobody hears does not go on to
    // the parent.
    event->accept();
    if (!isEnabled()) {
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (m_allowsRightClickForLongPress && hearsLongPress()) {
            // A left press still under way is dropped first, so its release does not click as
            // well.
            cancelHold();
            update();
            Q_EMIT longPressed();
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    cancelHold();
    m_pressOrigin = event->position();
    m_pressed = true;
    update();
    if (hearsLongPress()) {
        m_pressHold.press(event->timestamp());
        m_holdWork.after(kHoldDelay, foundation::weakly(*this, [](ShelfActionButton& button) {
                             button.m_holdWork.done();
                             button.holdTimeReached();
                         }));
    }
}

void ShelfActionButton::holdTimeReached()
{
    // A release the desktop has already seen, still on its way here, decides instead.
    if (m_pressHold.holdTimeReached(platform::service<platform::Pointer>().state())) {
        hold();
    }
}

void ShelfActionButton::hold()
{
    // Both the timer and the release come here, so the press is checked again: it may have been
    // cancelled, the button disabled or the pointer moved off. m_pressOrigin stays set, which lets
    // the moves and the release that follow be reported as a drag.
    if (!m_pressOrigin || !isEnabled() || !m_pressed) {
        return;
    }
    m_held = true;
    m_pressed = false;
    update();
    qCDebug(lcShelf) << "round button held" << objectName();
    Q_EMIT longPressed();
}

void ShelfActionButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressOrigin || !(event->buttons() & Qt::LeftButton)) {
        skin::FlippedView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (m_held) {
        Q_EMIT longPressDragMoved(mapTo(window(), event->position()));
        return;
    }
    // toPoint() rounds, so at a width of 26 an x of 25.4 is inside and 25.6 is outside.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_pressed) {
        m_pressed = inside;
        update();
    }
    if (!inside) {
        // Coming back inside highlights again, but the press is a click from now on.
        m_holdWork.cancel();
        // Stopping the timer is not enough: a release back inside after 0.38 s would still
        // complete the hold by its event times.
        m_pressHold.cancel();
    }
}

void ShelfActionButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressOrigin) {
        return;
    }
    m_holdWork.cancel();
    // The events' own times decide: a release at least the hold time after its press completes
    // the hold even when the main thread ran the timer late or not yet.
    if (!m_held && m_pressed && m_pressHold.releaseCompletesHold(event->timestamp())) {
        // For a press at 1000 ms, a release at 1400 has held 400, at least the 380 needed, and
        // counts as a hold; one at 1300 goes on as a click.
        hold();
    }
    // Both answers are taken before cancelHold() clears the state; the signals below go out last,
    // when the press is already over for their listeners.
    const bool wasHeld = m_held;
    const bool inside = isEnabled() && !wasHeld && rect().contains(event->position().toPoint());
    cancelHold();
    update();
    if (wasHeld) {
        Q_EMIT longPressDragEnded(mapTo(window(), event->position()));
    } else if (inside) {
        Q_EMIT triggered();
    }
}

} // namespace vq::shelf
