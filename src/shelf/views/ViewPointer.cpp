/*
 * Decides which parts of the shelf react to the pointer, and drives hover states, action hints and
 * the scroll that folds the shelf. One visitor lists the reacting rectangles for both the point
 * test and the input region, so the two agree. Buttons and handle share one hint start time, so
 * moving between them restarts the delay; no timer is started here, and a delayed hint needs a
 * further call with a later time. The wheel code adds up upward movement and asks for the collapse
 * when it passes a threshold.
 */
#include "shelf/views/ViewPointer.h"

#include "foundation/AppFeedback.h"

#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfStatusView.h"
#include "skin/HUDLabel.h"

#include <QGuiApplication>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vq::shelf {

namespace {

bool showsUndoChip(const FilmShelfView& view)
{
    const ShelfStatusView* pill = view.statusPill();
    return pill && pill->isVisible() && pill->offersUndo();
}

// The handle is visited before the collapsed check, which is why it stays reachable when the rest
// is folded away.
template <class Visit>
void visitInteractiveRects(const FilmShelfView& view, Visit visit)
{
    if (view.handle()) {
        visit(view.handle()->geometry());
    }
    if (view.collapsed()) {
        return;
    }
    if (showsUndoChip(view)) {
        visit(view.statusPill()->geometry());
    }
    if (view.captureButton()) {
        visit(view.captureButton()->geometry());
    }
    for (const ShelfActionButton* button : {view.manageButton(), view.pasteButton()}) {
        if (button && button->isVisible()) {
            visit(button->geometry());
        }
    }
    if (view.capturePickerOpen()) {
        for (const ShelfActionButton* button : view.captureOptionButtons()) {
            if (button && button->isVisible()) {
                visit(button->geometry());
            }
        }
    }
    for (const FilmCard* card : view.cards()) {
        visit(card->geometry());
    }
}

} // namespace

bool isInteractivePoint(const FilmShelfView& view, QPointF p)
{
    if (view.acceptingDrop() && QRectF(view.rect()).contains(p)) {
        return true;
    }
    bool hit = false;
    visitInteractiveRects(view, [&](const QRect& r) { hit = hit || QRectF(r).contains(p); });
    return hit;
}

QList<QRect> interactiveRegion(const FilmShelfView& view)
{
    if (view.acceptingDrop()) {
        return {view.rect()};
    }
    QList<QRect> rects;
    visitInteractiveRects(view, [&](const QRect& r) {
        // An empty rectangle contains no point, so dropping it keeps the region in step with
        // isInteractivePoint().
        if (!r.isEmpty()) {
            rects.append(r);
        }
    });
    return rects;
}

void updateHover(FilmShelfView& view, QPointF p, bool animated)
{
    for (FilmCard* card : view.cards()) {
        card->setHot(QRectF(card->geometry()).contains(p), animated);
    }
    if (ShelfStatusView* pill = view.statusPill()) {
        const bool hot = showsUndoChip(view) && QRectF(pill->geometry()).contains(p);
        // Repaints only on a change, since passes repeat while the pointer stays over the pill.
        if (hot != pill->hot()) {
            pill->setHot(hot);
            pill->update();
        }
    }
}

} // namespace vq::shelf

namespace vq::shelf {

namespace {

constexpr double kHintDelay = 0.3;
constexpr double kPreciseCollapseDistance = 22;
constexpr double kLineCollapseDistance = 3;

} // namespace

void FilmShelfView::showActionHint(const QString& text, const QRectF& target)
{
    m_actionHint->setText(text, true, false, std::nullopt, width() - 16);
    const double w = m_actionHint->width();
    // Centres the hint under the target, 8 points clear of the view's sides. In a view 300 wide, a
    // hint 100 wide for a target centred at 280 would start at 230 and is pulled back to 192. The
    // left margin wins when both cannot be kept.
    const double x = std::max(std::min(target.center().x() - w / 2, width() - w - 8), 8.0);
    m_actionHint->move(QPoint(int(std::round(x)), int(std::round(target.bottom() + 6))));
    m_actionHint->raise();
}

void FilmShelfView::updateActionHint(QPointF p, double now)
{
    const bool buttonDown = QGuiApplication::mouseButtons() != Qt::NoButton;
    // A press while the picker is open leaves hint and hover as they are; any other press
    // dismisses the hint.
    if (m_capturePickerOpen && buttonDown) {
        return;
    }
    if (m_collapsed || m_acceptingDrop || buttonDown) {
        dismissActionHint();
        return;
    }
    ShelfActionButton* target = nullptr;
    QList<ShelfActionButton*> buttons{m_longShot, m_manage, m_pasteImage, m_captureOptionButtons[0],
                                      m_captureOptionButtons[1]};
    for (ShelfActionButton* button : std::as_const(buttons)) {
        // The first visible button in list order wins, so at most one is hot even where two
        // overlap.
        if (!target && !button->isHidden() && QRectF(button->geometry()).contains(p)) {
            target = button;
        }
    }
    for (ShelfActionButton* button : std::as_const(buttons)) {
        if (button->hot() != (button == target)) {
            button->setHot(button == target);
            button->update();
        }
    }
    if (target) {
        m_hintedHandle = false;
        const bool titleMode = m_capturePickerOpen
            && (target == m_longShot || target == m_captureOptionButtons[0] || target == m_captureOptionButtons[1]);
        // A start time later than now means the clock has gone back; the delay begins again
        // instead of waiting for the old time to come round.
        if (m_hintedAction != target || m_hintStarted > now) {
            m_hintedAction = target;
            m_hintStarted = now;
            if (titleMode) {
                showActionHint(target->title(), target->geometry());
            } else {
                m_actionHint->hide();
            }
        } else if (titleMode) {
            showActionHint(target->title(), target->geometry());
        }
        // A button entered at 10.0 shows its help on the first call at 10.3 or later, while titles
        // in the open picker appear without delay.
        if (!titleMode && now - m_hintStarted >= kHintDelay) {
            const QString help =
                target->customHelp() && !target->customHelp()->isEmpty() ? *target->customHelp() : target->helpText();
            showActionHint(help, target->geometry());
        }
        return;
    }
    const HandleState& handleState = m_handle->state();
    // Suppression yields to an expanded handle that is in select mode or has comparisons.
    const bool handleHints = !m_suppressHandleActionHint
        || (handleState.expanded && (handleState.selectMode || handleState.comparisonCount > 0));
    if (!m_handle->isHidden() && handleHints && QRectF(m_handle->geometry()).contains(p)) {
        // Forgetting the button makes a return to it wait out the full delay again.
        m_hintedAction.clear();
        if (!m_hintedHandle || m_hintStarted > now) {
            m_hintedHandle = true;
            m_hintStarted = now;
            m_actionHint->hide();
        }
        if (now - m_hintStarted >= kHintDelay) {
            const QString hint = m_handle->hintText(p - QPointF(m_handle->pos()), false);
            if (!hint.isEmpty()) {
                showActionHint(hint, m_handle->geometry());
            }
        }
        return;
    }
    dismissActionHint();
}

void FilmShelfView::wheelEvent(QWheelEvent* event)
{
    if (m_collapsed || m_acceptingDrop) {
        skin::FlippedView::wheelEvent(event);
        return;
    }
    // An event without a phase is treated as a gesture of its own, so its sum starts from zero.
    if (event->phase() == Qt::ScrollBegin || event->phase() == Qt::NoScrollPhase) {
        m_upwardScrollAccum = 0;
        m_collapsedDuringScrollGesture = false;
    }
    // Swallows the rest of a scroll that already collapsed the shelf. This returns before the
    // ScrollEnd reset below, so the flag then lasts until the next begin or phase-less event.
    if (m_collapsedDuringScrollGesture) {
        event->accept();
        return;
    }
    // Precise deltas come in pixels (touchpads); a wheel reports notches of 120.
    const bool precise = !event->pixelDelta().isNull();
    double dy = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    // Undoes natural scrolling, so that dy follows the movement on the device.
    if (event->inverted()) {
        dy = -dy;
    }
    if (dy > 0) {
        m_upwardScrollAccum += dy;
        if (m_upwardScrollAccum >= (precise ? kPreciseCollapseDistance : kLineCollapseDistance)) {
            // The flag and the sum are settled before the signal, so a slot that runs at once
            // finds the gesture finished.
            m_collapsedDuringScrollGesture = true;
            m_upwardScrollAccum = 0;
            foundation::lightHapticTick();
            Q_EMIT collapseRequested();
        }
    } else if (dy < -4) {
        // Small backward jitter is forgiven: 10, -3, 12 pixels add up to 22 and collapse, whereas
        // 10, -5, 12 start over and reach only 12.
        m_upwardScrollAccum = 0;
    }
    if (event->phase() == Qt::ScrollEnd) {
        m_upwardScrollAccum = 0;
        m_collapsedDuringScrollGesture = false;
    }
    event->accept();
}

} // namespace vq::shelf
