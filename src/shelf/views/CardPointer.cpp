/*
 * Turns the mouse events of one card into the card's signals, using an event filter and a few
 * flags that describe the current press. A press starts the hold timer, and then a hold, a drag or
 * a release decides the outcome: m_didHold and m_didDrag keep a later step from also counting as a
 * click. The single-click copy waits on a second timer, which the next press cancels. Signals can
 * run code that changes or deletes the card, and a drag runs a nested event loop, so the order of
 * flag changes and signals matters throughout.
 */
#include "shelf/views/CardPointer.h"

#include "foundation/AppFeedback.h"
#include "foundation/Weakly.h"
#include "platform/Clock.h"
#include "platform/Compositing.h"
#include "platform/Pointer.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/views/CardContextMenu.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmDragMimeData.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfCursors.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/Motion.h"
#include "skin/menu/PirkPopup.h"

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include <cmath>

namespace vq::shelf {

namespace {

// Sent with dragStateChanged when a drag starts; the values sent at its end are zero or positive,
// the opposite direction.
constexpr double kDragStartPluck = -3.4;

} // namespace

// The card is the QObject parent and so destroys this object with itself. The object name set here
// is the key by which of() finds it again.
CardPointer::CardPointer(FilmCard* card) : QObject(card), m_card(card)
{
    setObjectName(QStringLiteral("cardPointer"));
    card->installEventFilter(this);
}

CardPointer::~CardPointer()
{
    cancelPendingWork();
}

// Gives null for a card that has no pointer object among its direct children.
CardPointer* CardPointer::of(const FilmCard& card)
{
    return card.findChild<CardPointer*>(QStringLiteral("cardPointer"), Qt::FindDirectChildrenOnly);
}

void CardPointer::cancelPendingWork()
{
    m_pressHold.cancel();
    m_holdWork.cancel();
    m_singleClickCopyWork.cancel();
}

// The assignment destroys a popup still held from before, so at most one is owned at a time.
void CardPointer::presentContextPopup(std::unique_ptr<skin::PirkPopup> popup)
{
    m_contextPopup = std::move(popup);
    m_contextPopup->present();
}

void CardPointer::dismissContextPopup()
{
    if (m_contextPopup) {
        m_contextPopup->dismiss();
    }
}

void CardPointer::forgetContextPopup(skin::PirkPopup* popup)
{
    // The comparison keeps a late call from an already replaced popup from releasing its
    // successor.
    if (popup && m_contextPopup.get() == popup) {
        // The popup is still running its dismissal.
        m_contextPopup.release()->deleteLater();
    }
}

bool CardPointer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_card) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt delivers the second press of a double click as this event instead of a press, so it
    // counts as click 2. Without this case the second press would be lost.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            openCardContextMenu(*m_card);
        } else if (mouse->button() == Qt::LeftButton) {
            mouseDown(mouse, event->type() == QEvent::MouseButtonDblClick ? 2 : 1);
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Hover is settled only while no button is down, so a press or a drag does not shift the
        // hot card.
        if (mouse->buttons() == Qt::NoButton) {
            pointerCheck(mouse->position());
        }
        mouseDragged(mouse);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            mouseUp(static_cast<QMouseEvent*>(event));
        }
        return true;
    case QEvent::Hide:
        // Leaving the window: nothing may fire for a card no one sees.
        cancelPendingWork();
        dismissContextPopup();
        return false;
    default:
        return false;
    }
}

void CardPointer::pointerCheck(QPointF at)
{
    // The shelf settles the cursor and the hot card from the point in its own coordinates.
    auto* view = qobject_cast<FilmShelfView*>(m_card->parentWidget());
    if (view && m_card->window()->isVisible()) {
        view->resolvePointerHover(m_card->mapTo(view, at));
    }
}

// Starts a press with clean flags; the outcome of the last one must not leak into this one. The
// start point is kept in window coordinates, so the distance dragged does not depend on where the
// card itself moves meanwhile.
void CardPointer::beginPress(QMouseEvent* event, int clickCount)
{
    m_pressed = true;
    m_card->setPressedDown(true);
    m_didHold = false;
    m_didDrag = false;
    m_clickCount = clickCount;
    m_startPoint = event->scenePosition();
    m_card->setDown(true);
    m_card->update();
    Q_EMIT m_card->breezeInterrupted();
    m_card->playPress(true);
}

void CardPointer::mouseDown(QMouseEvent* event, int clickCount)
{
    // This is also what stops the first click's copy when a second click follows in time.
    cancelPendingWork();
    FilmCard& card = *m_card;
    const FilmRecord record = card.record();
    // In select mode neither hold timer nor drag is started; mouseUp does the toggling.
    if (card.selectMode()) {
        beginPress(event, clickCount);
        Q_EMIT card.interactionChanged(record, true);
        return;
    }
    // Returns before beginPress, so m_pressed stays false and the release that follows is ignored.
    // Ctrl+click on anything but an image goes on as a plain press.
    if ((event->modifiers() & Qt::ControlModifier) && record.isImage()) {
        Q_EMIT card.comparisonToggled(record);
        return;
    }
    Q_EMIT card.focused(record);
    beginPress(event, clickCount);
    Q_EMIT card.interactionChanged(record, true);
    // The second click of a double click starts no hold; its release opens the item.
    if (clickCount > 1) {
        return;
    }
    qCDebug(lcShelf) << "card press" << event->timestamp() << "at" << platform::service<platform::Clock>().uptime();
    m_pressHold.press(event->timestamp());
    m_holdWork.after(kHoldDelay, foundation::weakly(*this, [](CardPointer& pointer) {
                         pointer.m_holdWork.done();
                         pointer.holdTimeReached();
                     }));
}

// The timer may run late, so the button's state is asked for again here. When the hold is not
// confirmed, mouseUp still decides from the event times.
void CardPointer::holdTimeReached()
{
    const platform::Pointer::State pointer = platform::service<platform::Pointer>().state();
    const bool holds = m_pressHold.holdTimeReached(pointer);
    qCDebug(lcShelf) << "card hold time reached at" << platform::service<platform::Clock>().uptime()
                     << (holds ? "with the button down" : "after the release");
    if (holds) {
        hold();
    }
}

// Reached from the timer or from a late release in mouseUp. m_pressed stays set on purpose:
// mouseUp needs it to reset the card and to send the closing interactionChanged, while m_didHold
// keeps it from treating the release as a click.
void CardPointer::hold()
{
    if (!m_pressed || m_didDrag) {
        return;
    }
    m_didHold = true;
    m_card->setPressedDown(false);
    m_card->setDown(false);
    m_card->update();
    m_card->playPress(false);
    const FilmRecord record = m_card->record();
    // Anything but an image is opened. An image goes to the selection-hold listener if the card
    // has one, otherwise its selection is toggled.
    if (!record.isImage()) {
        Q_EMIT m_card->recallRequested(record);
    } else if (m_card->hearsSelectionHold()) {
        Q_EMIT m_card->selectionHeld(record);
    } else {
        Q_EMIT m_card->comparisonToggled(record);
    }
}

void CardPointer::mouseDragged(QMouseEvent* event)
{
    if (m_card->selectMode() || !m_pressed || m_didHold || m_didDrag) {
        return;
    }
    const QPointF d = event->scenePosition() - m_startPoint;
    // Straight-line distance, and the limit itself does not count: a move of (3, 4) is exactly 5
    // and stays a click, while (4, 4) is about 5.7 and starts the drag.
    if (std::hypot(d.x(), d.y()) <= kDragThreshold) {
        return;
    }
    startDrag();
}

void CardPointer::startDrag()
{
    FilmCard& card = *m_card;
    // The hold timer must not fire inside the drag's nested event loop.
    cancelPendingWork();
    const FilmRecord record = card.record();
    const std::optional<QUrl> url = card.exportForDragging();
    if (!url) {
        card.setPressedDown(false);
        card.playPress(false);
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        return;
    }
    // Set before the drag runs, so that a release or move handled meanwhile is not taken for a
    // click or a second drag.
    m_didDrag = true;
    card.setPressedDown(false);
    card.setHot(false, false);
    card.setDown(false);
    m_isDraggingOut = true;
    if (!card.isDraggingOut()) {
        card.setDraggingOut(true); // the card draws its faded ghost and dims its border
        card.update();
    }
    card.playLift();
    foundation::lightHapticTick();
    Q_EMIT card.dragStateChanged(record, true, kDragStartPluck);

    QMimeData* mime =
        new FilmDragMimeData({*url}, record.id.toString(QUuid::WithoutBraces).toUpper().toLatin1(),
                             record.isImage() ? std::optional<QString>(url->toLocalFile()) : std::nullopt);
    // An item kept by reference must never be moved away from where the user keeps it.
    const Qt::DropActions allowed =
        record.externalSourcePath ? Qt::DropActions(Qt::CopyAction) : Qt::DropActions(Qt::CopyAction | Qt::MoveAction);
    // The drag runs a nested event loop: the card (and this pointer with it) may be gone when it
    // returns; the card then ended its interaction as it went.
    const QPointer<FilmCard> weakCard(&card);
    Qt::DropAction result = Qt::IgnoreAction;
    if (m_runDrag) {
        result = m_runDrag(*mime, allowed);
        // The runner only borrows the data, so it is deleted here; in the other branch QDrag takes
        // ownership through setMimeData.
        delete mime;
    } else {
        // Owned by the panel, not the card: X11 keeps the drag until the receiver has read the
        // data after the drop, and the card may be gone by then (its record left the shelf).
        auto* drag = new QDrag(card.window());
        drag->setMimeData(mime);
        setDragPicture(*drag);
        useShelfDragCursors(*drag);
        result = drag->exec(allowed, Qt::CopyAction);
    }
    qCDebug(lcShelf) << "card drag ended with" << int(result);
    // This object is a child of the card, so once the card is gone no member may be touched
    // either.
    if (!weakCard) {
        return;
    }
    // A move is the receiver taking the file away: the film leaves the shelf.
    const bool moved = result == Qt::MoveAction;
    const bool wasOut = m_isDraggingOut;
    // With the press cleared here, a release that arrives after the drag is ignored by mouseUp.
    m_pressed = false;
    card.setPressedDown(false);
    m_didDrag = false;
    m_isDraggingOut = false;
    card.setDraggingOut(false);
    card.setDown(false);
    card.update();
    if (wasOut) {
        // A move gives 0, a drop nobody took 2.8 and a copy 1.6.
        const double pluck = moved ? 0 : (result == Qt::IgnoreAction ? 2.8 : 1.6);
        Q_EMIT card.dragStateChanged(record, false, pluck);
        if (!moved && result == Qt::IgnoreAction) {
            foundation::lightHapticTick();
        }
        if (!moved) {
            card.playSettleAnimation(result == Qt::IgnoreAction);
        }
    }
    // The hot state was cleared when the drag began, so it is worked out again from where the
    // cursor is now.
    if (!moved && card.isVisible()) {
        card.setHot(card.rect().contains(card.mapFromGlobal(QCursor::pos())), true);
    }
    Q_EMIT card.interactionChanged(record, false);
    const Qt::DropActions operation = result == Qt::IgnoreAction ? Qt::DropActions() : Qt::DropActions(result);
    Q_EMIT card.dragFinished(record, operation);
    // Listeners of the signals above may have deleted the card, hence the second check. A card
    // that deletes itself after the drag sends no remove request.
    if (moved && weakCard && !card.deletesWhenDragEnds()) {
        Q_EMIT card.removeRequested(record);
    }
    if (weakCard && card.deletesWhenDragEnds()) {
        // Deferred, because this function still runs inside the card's own event handling.
        card.deleteLater();
    }
}

void CardPointer::setDragPicture(QDrag& drag) const
{
    const FilmCard& card = *m_card;
    CardDragPreviewInputs inputs;
    inputs.record = card.record();
    inputs.thumbnail = card.thumbnail();
    inputs.loadOriginalImage = card.originalImageLoader();
    inputs.restingFrame = card.restingFrame();
    inputs.bounds = QSizeF(card.size());
    inputs.displayScale = card.displayScale();
    inputs.dark = card.dark();
    inputs.reducedMotion = skin::reducedMotion();
    inputs.translucent = platform::service<platform::Compositing>().running();
    const CardDragPreview preview = makeCardDragPreview(inputs);
    const QPointF pressed = card.mapFrom(card.window(), m_startPoint.toPoint());
    if (!preview.image.isNull()) {
        drag.setPixmap(QPixmap::fromImage(preview.image));
        // The hot spot is the pressed point measured from the picture's corner, so the picture
        // hangs from where it was grabbed: a press at (60, 50) with the frame at (10, 3) gives
        // (50, 47).
        drag.setHotSpot((pressed - preview.frame.topLeft()).toPoint());
        return;
    }
    // With neither a preview nor a thumbnail the drag keeps Qt's default picture.
    if (card.thumbnail().isNull()) {
        return;
    }
    const QRectF rect = card.thumbnailRect();
    drag.setPixmap(QPixmap::fromImage(
        card.thumbnail().scaled(rect.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    drag.setHotSpot((pressed - rect.topLeft()).toPoint());
}

void CardPointer::mouseUp(QMouseEvent* event)
{
    if (!m_pressed) {
        return;
    }
    // The events' own times decide: a release that came after the hold time completes the hold
    // even when the main thread ran the timer late or not yet.
    m_holdWork.cancel();
    const bool late = m_pressHold.releaseCompletesHold(event->timestamp());
    qCDebug(lcShelf) << "card release" << event->timestamp() << (late ? "completes a hold" : "");
    if (late && !m_didDrag) {
        hold();
    }
    FilmCard& card = *m_card;
    m_pressed = false;
    card.setPressedDown(false);
    card.setDown(false);
    card.update();
    // startDrag sends the closing signals of a drag itself.
    if (m_didDrag) {
        return;
    }
    card.playPress(false); // the release bounce
    const FilmRecord record = card.record();
    // Sent before the checks below, so holds and releases outside the card also end the
    // interaction that mouseDown announced.
    Q_EMIT card.interactionChanged(record, false);
    if (m_didHold) {
        return;
    }
    // Letting go outside the card abandons the click.
    if (!card.rect().contains(event->position().toPoint())) {
        return;
    }
    if (card.selectMode()) {
        if (record.isImage()) {
            Q_EMIT card.comparisonToggled(record);
        }
        return;
    }
    if (m_clickCount < 2) {
        // The record is captured by value, so the copy concerns the item that was clicked even if
        // the card's record changes during the wait. A second press 0.1 s after the release
        // cancels the copy in mouseDown.
        m_singleClickCopyWork.after(kCopyDelay, foundation::weakly(*this, [record](CardPointer& pointer) {
                                        pointer.m_singleClickCopyWork.done();
                                        Q_EMIT pointer.m_card->copyRequested(record);
                                    }));
        return;
    }
    m_singleClickCopyWork.cancel();
    Q_EMIT card.recallRequested(record);
}

} // namespace vq::shelf
