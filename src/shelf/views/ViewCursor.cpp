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

QCursor FilmShelfView::currentCursor() const
{
    return window()->cursor();
}

void FilmShelfView::setCurrentCursor(const QCursor& cursor)
{
    if (!sameCursor(window()->cursor(), cursor)) {
        window()->setCursor(cursor);
    }
}

void FilmShelfView::showCursor(const QCursor& cursor, bool evenWhileHidden)
{
    auto* shelfWindow = qobject_cast<ShelfWindow*>(window());
    if (shelfWindow && (evenWhileHidden || (shelfWindow->isVisible() && !shelfWindow->ignoresMouseEvents()))) {
        // The window keeps it (and ignores it while hidden).
        shelfWindow->commitShelfCursor(cursor, canTakeKeyForCursor());
        return;
    }
    setCurrentCursor(cursor);
}

bool FilmShelfView::canTakeKeyForCursor() const
{
    const QWidget* active = QApplication::activeWindow();
    return !(active && active != window() && active->isVisible());
}

bool FilmShelfView::isTopmostUnderPointer() const
{
    const QWidget* top = window();
    const auto* shelfWindow = qobject_cast<const ShelfWindow*>(top);
    if (!top->isVisible() || (shelfWindow && shelfWindow->ignoresMouseEvents())) {
        return false;
    }
    auto& pointer = platform::service<platform::Pointer>();
    const QPointF m = platform::GlobalCoordinates::current().pointToQt(pointer.state().location);
    if (!QRectF(top->geometry()).contains(m)) {
        return false;
    }
    return pointer.isFrontmostUnderPointer(top->windowHandle());
}

const FilmCard* FilmShelfView::cardPictureAt(QPointF p) const
{
    for (const FilmCard* card : m_cards) {
        const CardPointer* gestures = CardPointer::of(*card);
        if (card->isDiscarding() || card->selectMode() || card->thumbnail().isNull() || card->isHidden()
            || card->hoverSuppressed() || (gestures && gestures->didDrag())) {
            continue;
        }
        // A hot card has grown to its hover frame: its picture box grows with it.
        const double boxHeight = card->hot() && !card->restingFrame().isEmpty() && card->height() > 44
                                     ? std::max(card->height() - 8.0, kPictureBoxHeight)
                                     : kPictureBoxHeight;
        const QSizeF fit = card->thumbnailFitSize(card->width(), boxHeight).frameSize;
        const QRectF picture((card->width() - fit.width()) / 2.0, kCardPictureTop, fit.width(), fit.height());
        const QPointF inCard = p - QPointF(card->geometry().topLeft());
        if (!picture.contains(inCard)) {
            continue;
        }
        const ShelfActionButton* remove = card->removeButton();
        if (remove && !remove->isHidden() && QRectF(remove->geometry()).contains(inCard)) {
            continue;
        }
        return card;
    }
    return nullptr;
}

void FilmShelfView::resolvePointerHover(std::optional<QPointF> p)
{
    const bool top = isTopmostUnderPointer();
    const bool expanded = !m_collapsed;
    auto* shelfWindow = qobject_cast<ShelfWindow*>(window());

    if (m_discardArrowLockPoint || m_discardArrowLockScreenPoint) {
        bool holds = m_compacting;
        if (!holds && m_discardArrowLockScreenPoint) {
            const QPointF m = platform::service<platform::Pointer>().state().location;
            holds = QLineF(m, *m_discardArrowLockScreenPoint).length() <= kDiscardArrowSlack;
        }
        if (holds) {
            if (top && p && expanded && isInteractivePoint(*this, *p)) {
                releaseHandCursor(true, false);
            } else {
                releaseHandCursor(false, !anyButtonDown());
            }
            return;
        }
        m_discardArrowLockPoint.reset();
        m_discardArrowLockScreenPoint.reset();
        if (shelfWindow) {
            shelfWindow->refreshCursorRects();
        }
    }

    if (p && expanded && !m_acceptingDrop) {
        if (top && m_handle->isVisible() && QRectF(m_handle->geometry()).contains(*p)
            && m_handle->isGripAt(*p - QPointF(m_handle->geometry().topLeft()))) {
            showCursor(QCursor(Qt::OpenHandCursor));
            m_cursorBeforeHand.reset();
            return;
        }
        if (top) {
            if (cardPictureAt(*p)) {
                if (!m_cursorBeforeHand && !sameCursor(currentCursor(), shelfGrabCursor())) {
                    const QCursor now = currentCursor();
                    m_cursorBeforeHand = isTransientCursor(now) ? QCursor(Qt::ArrowCursor) : now;
                }
                showCursor(shelfGrabCursor(), true);
                return;
            }
        }
    }
    if (top && expanded && p && m_hint->isVisible() && m_hint->offersUndo() && QRectF(m_hint->geometry()).contains(*p)) {
        showCursor(QCursor(Qt::PointingHandCursor));
        m_cursorBeforeHand.reset();
        return;
    }
    const bool interactive = top && p && expanded && isInteractivePoint(*this, *p);
    releaseHandCursor(interactive, !interactive && !anyButtonDown());
}

void FilmShelfView::releaseHandCursor(bool commitArrow, bool refreshWindow)
{
    if (commitArrow) {
        showCursor(QCursor(Qt::ArrowCursor));
    } else {
        const QCursor now = currentCursor();
        if (sameCursor(now, shelfGrabCursor())) {
            const bool restorable = m_cursorBeforeHand && m_cursorBeforeHand->shape() != Qt::CrossCursor
                                    && !sameCursor(*m_cursorBeforeHand, now)
                                    && !sameCursor(*m_cursorBeforeHand, shelfGrabbingCursor());
            setCurrentCursor(restorable ? *m_cursorBeforeHand : QCursor(Qt::ArrowCursor));
        }
        if (refreshWindow) {
            if (auto* shelfWindow = qobject_cast<ShelfWindow*>(window())) {
                shelfWindow->clearShelfCursor();
            }
        }
    }
    m_cursorBeforeHand.reset();
}

void FilmShelfView::lockDiscardArrow(std::optional<QPointF> point, std::optional<QPointF> screenPoint)
{
    m_discardArrowLockPoint = point;
    m_discardArrowLockScreenPoint = screenPoint;
    m_cursorBeforeHand.reset();
    showCursor(QCursor(Qt::ArrowCursor));
}

} // namespace vq::shelf
