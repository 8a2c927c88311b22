/*
 * Turns a pointer position into the shelf window's cursor, deciding afresh on each hover pass. A
 * pass tests in a fixed order: a discard's arrow lock, the handle's grip, a card picture, the undo
 * pill, and last everything else, where the hand is let go. New cursors go through the shelf
 * window while it is visible and takes the mouse; the one restored after a hand is set on the
 * window directly. The saved cursor lives from the first pass over a picture until the hand is
 * released or another cursor takes over.
 */
#include "shelf/views/ViewCursor.h"

#include "shelf/views/FilmShelfView.h"

#include "platform/GlobalCoordinates.h"
#include "platform/Pointer.h"
#include "platform/Services.h"
#include "shelf/views/CardPointer.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfCursors.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/ShelfWindow.h"
#include "shelf/views/ViewPointer.h"

#include <QApplication>
#include <QLineF>

#include <algorithm>

namespace vq::shelf {

namespace {

// Straight-line distance from the lock: a move of (2, 2) is about 2.8 and holds, (3, 1) is about
// 3.2 and lets go.
constexpr double kDiscardArrowSlack = 3.0;
constexpr double kPictureBoxHeight = 140.0;

bool anyButtonDown()
{
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

// Cursors the shelf never hands back to: its own hands and the capture crosshair.
bool isTransientCursor(const QCursor& cursor)
{
    return cursor.shape() == Qt::CrossCursor || sameCursor(cursor, shelfGrabCursor())
        || sameCursor(cursor, shelfGrabbingCursor());
}

} // namespace

QCursor ViewCursor::current() const
{
    return m_view.window()->cursor();
}

void ViewCursor::setCurrent(const QCursor& cursor)
{
    if (!sameCursor(m_view.window()->cursor(), cursor)) {
        m_view.window()->setCursor(cursor);
    }
}

void ViewCursor::show(const QCursor& cursor, bool evenWhileHidden)
{
    auto* shelfWindow = qobject_cast<ShelfWindow*>(m_view.window());
    if (shelfWindow && (evenWhileHidden || (shelfWindow->isVisible() && !shelfWindow->ignoresMouseEvents()))) {
        // The window keeps it (and ignores it while hidden).
        shelfWindow->commitShelfCursor(cursor, canTakeKey());
        return;
    }
    // Reached for a window of another type, or for a shelf window that is hidden or lets the mouse
    // through.
    setCurrent(cursor);
}

// False only while another visible window of this program is active; with no active window at all
// the answer is true.
bool ViewCursor::canTakeKey() const
{
    const QWidget* active = QApplication::activeWindow();
    return !(active && active != m_view.window() && active->isVisible());
}

bool ViewCursor::isTopmostUnderPointer() const
{
    const QWidget* top = m_view.window();
    const auto* shelfWindow = qobject_cast<const ShelfWindow*>(top);
    if (!top->isVisible() || (shelfWindow && shelfWindow->ignoresMouseEvents())) {
        return false;
    }
    auto& pointer = platform::service<platform::Pointer>();
    // The pointer service reports y-up points and the window's geometry is y-down, so the location
    // is converted before the test.
    const QPointF m = platform::GlobalCoordinates::current().pointToQt(pointer.state().location);
    if (!QRectF(top->geometry()).contains(m)) {
        return false;
    }
    return pointer.isFrontmostUnderPointer(top->windowHandle());
}

const FilmCard* ViewCursor::cardPictureAt(QPointF p) const
{
    for (const FilmCard* card : m_view.cards()) {
        const CardPointer* gestures = CardPointer::of(*card);
        if (card->isDiscarding() || card->selectMode() || card->thumbnail().isNull() || card->isHidden()
            || card->hoverSuppressed() || (gestures && gestures->didDrag())) {
            continue;
        }
        // A hot card has grown to its hover frame: its picture box grows with it.
        const double boxHeight = card->hot() && !card->restingFrame().isEmpty() && card->height() > 44
            ? std::max(card->height() - 8.0, kPictureBoxHeight)
            : kPictureBoxHeight;
        // The box limits the fitted picture: a hot card 160 high gets max(152, 140) = 152, one 120
        // high stays at 140.
        const QSizeF fit = card->thumbnailFitSize(card->width(), boxHeight).frameSize;
        const QRectF picture((card->width() - fit.width()) / 2.0, kCardPictureTop, fit.width(), fit.height());
        const QPointF inCard = p - QPointF(card->geometry().topLeft());
        if (!picture.contains(inCard)) {
            continue;
        }
        const ShelfActionButton* remove = card->removeButton();
        // The remove button lies over the picture, so a visible one is cut out of the grab area.
        if (remove && !remove->isHidden() && QRectF(remove->geometry()).contains(inCard)) {
            continue;
        }
        return card;
    }
    return nullptr;
}

void ViewCursor::resolveHover(std::optional<QPointF> p)
{
    const bool top = isTopmostUnderPointer();
    const bool expanded = !m_view.collapsed();
    auto* shelfWindow = qobject_cast<ShelfWindow*>(m_view.window());

    // Either point marks a lock, but only the screen point can outlast the compacting; a lock
    // without one ends on the first pass after it.
    if (m_discardArrowLockPoint || m_discardArrowLockScreenPoint) {
        bool holds = m_view.compacting();
        if (!holds && m_discardArrowLockScreenPoint) {
            // Compared unconverted, because the lock point is kept in the same y-up space.
            const QPointF m = platform::service<platform::Pointer>().state().location;
            holds = QLineF(m, *m_discardArrowLockScreenPoint).length() <= kDiscardArrowSlack;
        }
        if (holds) {
            if (top && p && expanded && isInteractivePoint(m_view, *p)) {
                releaseHand(true, false);
            } else {
                releaseHand(false, !anyButtonDown());
            }
            return;
        }
        // Cleared before the refresh, so that discardArrowLocked() already answers false while the
        // window renews its cursor areas. The pass then goes on and picks a normal cursor.
        m_discardArrowLockPoint.reset();
        m_discardArrowLockScreenPoint.reset();
        if (shelfWindow) {
            shelfWindow->refreshCursorRects();
        }
    }

    if (p && expanded && !m_view.acceptingDrop()) {
        if (top && m_view.handle()->isVisible() && QRectF(m_view.handle()->geometry()).contains(*p)
            && m_view.handle()->isGripAt(*p - QPointF(m_view.handle()->geometry().topLeft()))) {
            show(QCursor(Qt::OpenHandCursor));
            m_beforeHand.reset();
            return;
        }
        if (top) {
            if (cardPictureAt(*p)) {
                // Saved once per hover: later passes find the grab hand showing and must not store
                // it as the cursor to go back to.
                if (!m_beforeHand && !sameCursor(current(), shelfGrabCursor())) {
                    const QCursor now = current();
                    m_beforeHand = isTransientCursor(now) ? QCursor(Qt::ArrowCursor) : now;
                }
                show(shelfGrabCursor(), true);
                return;
            }
        }
    }
    if (top && expanded && p && m_view.statusPill()->isVisible() && m_view.statusPill()->offersUndo()
        && QRectF(m_view.statusPill()->geometry()).contains(*p)) {
        show(QCursor(Qt::PointingHandCursor));
        m_beforeHand.reset();
        return;
    }
    const bool interactive = top && p && expanded && isInteractivePoint(m_view, *p);
    releaseHand(interactive, !interactive && !anyButtonDown());
}

// With commitArrow set, refreshWindow has no effect. Otherwise the window's cursor is replaced
// only if the grab hand is showing, and a saved crosshair or hand gives way to the arrow. Both
// ways forget the saved cursor, so a second call cannot restore it again.
void ViewCursor::releaseHand(bool commitArrow, bool refreshWindow)
{
    if (commitArrow) {
        show(QCursor(Qt::ArrowCursor));
    } else {
        const QCursor now = current();
        if (sameCursor(now, shelfGrabCursor())) {
            const bool restorable = m_beforeHand && m_beforeHand->shape() != Qt::CrossCursor
                && !sameCursor(*m_beforeHand, now) && !sameCursor(*m_beforeHand, shelfGrabbingCursor());
            setCurrent(restorable ? *m_beforeHand : QCursor(Qt::ArrowCursor));
        }
        if (refreshWindow) {
            if (auto* shelfWindow = qobject_cast<ShelfWindow*>(m_view.window())) {
                shelfWindow->clearShelfCursor();
            }
        }
    }
    m_beforeHand.reset();
}

void ViewCursor::dropDiscardArrowLock()
{
    if (!discardArrowLocked()) {
        return;
    }
    m_discardArrowLockPoint.reset();
    m_discardArrowLockScreenPoint.reset();
    if (auto* shelfWindow = qobject_cast<ShelfWindow*>(m_view.window())) {
        shelfWindow->refreshCursorRects();
    }
}

void ViewCursor::lockDiscardArrow(std::optional<QPointF> point, std::optional<QPointF> screenPoint)
{
    m_discardArrowLockPoint = point;
    m_discardArrowLockScreenPoint = screenPoint;
    // Without this, the cursor from before the grab hand could come back once the lock ends.
    m_beforeHand.reset();
    show(QCursor(Qt::ArrowCursor));
}

} // namespace vq::shelf
