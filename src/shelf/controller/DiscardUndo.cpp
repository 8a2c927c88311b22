// Discarding films with a 30-second undo, and the undo itself.
#include "shelf/controller/DiscardUndo.h"

#include "foundation/Weakly.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/RemovalCompaction.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/Clock.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Pointer.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/HangerSnaps.h"
#include "shelf/controller/ShelfDeparture.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfCordView.h"
#include "shelf/views/ShelfStatusView.h"
#include "shelf/views/ShelfWindow.h"
#include "skin/Motion.h"
#include "shelf/store/CountedText.h"

namespace vq::shelf {

namespace {

// Seconds the discarded films can be brought back; the status pill's own time is much shorter.
constexpr double kUndoWindow = 30.0;
constexpr double kDiscardStatusSeconds = 5.5;

// The card as it looks now, with its remove button left out, and its frame on screen (y up).
std::optional<ShelfDeparture::Item> departureItem(FilmCard& card)
{
    ShelfActionButton* remove = card.removeButton();
    // isHidden is the button's own flag, not whether it can be seen on screen, so it is put back
    // rightly even when a parent is hidden.
    const bool wasHidden = remove->isHidden();
    remove->hide();
    const QImage image = card.grab().toImage();
    remove->setVisible(!wasHidden);
    if (image.isNull()) {
        return std::nullopt;
    }
    const QRect global(card.mapToGlobal(QPoint(0, 0)), card.size());
    return ShelfDeparture::Item{image, global};
}

} // namespace

DiscardUndo::DiscardUndo(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window)
    : m_shelf(shelf), m_store(store), m_view(view), m_window(window)
{
}

// The order matters: cards are marked, measured and grabbed while they still hang, then the store
// discards, and only after that come the departure, the reload and the cord's snaps. A throw from
// the store ends the call with the films kept.
void DiscardUndo::discardRecords(const QSet<QUuid>& ids)
{
    m_shelf.stopBreeze();
    FilmShelfView& view = m_view;
    ShelfWindow& window = m_window;
    // Motion is for a shelf that can be seen. Otherwise nothing is grabbed, launched or snapped,
    // but the status and the undo follow all the same.
    const bool animated = window.isVisible() && m_shelf.isRevealed() && !m_shelf.isPaused() && !m_shelf.isSuspended();
    QList<FilmCard*> marked;
    QList<DiscardedCardShape> snapping;
    // Remembered so that a suppression in force before this call is put back, not lifted, on both
    // ways out below.
    bool rememberedSuppress = window.cursorRectRefreshSuppressed();
    if (animated) {
        for (FilmCard* card : view.cards()) {
            if (ids.contains(card->record().id)) {
                card->setDiscarding(true);
                marked.append(card);
                // Size, place and wind angle are read now, because the snaps start after the
                // reload, when these cards can no longer be asked.
                const CardFit fit = card->thumbnailFitSize(card->width(), kCardBoxHeight);
                snapping.append({QRectF(card->geometry()), fit.frameSize, card->windAngle()});
            }
        }
        // The arrow stays where the pointer is until it moves: no hand over the card sliding in.
        const QPointF pointer = platform::service<platform::Pointer>().state().location;
        const QPointF inView = view.mapFromGlobal(platform::GlobalCoordinates::current().pointToQt(pointer));
        view.lockDiscardArrow(inView, pointer);
        window.setCursorRectRefreshSuppressed(true);
    }
    m_shelf.cancelIdleThumbnailPurge();
    QList<ShelfDeparture::Item> departures;
    if (animated) {
        // A card whose grab gives a null image is missing from the departure, yet its film is
        // discarded with the others.
        for (FilmCard* card : std::as_const(marked)) {
            if (auto item = departureItem(*card)) {
                departures.append(*item);
            }
        }
    }
    int n = 0;
    try {
        n = m_store.discard(ids);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "discarding failed:" << error.message();
        // The films stay: so do their cards, which must take the pointer again.
        for (FilmCard* card : std::as_const(marked)) {
            card->setDiscarding(false);
            card->update();
        }
        m_shelf.showStatus(foundation::localized(QStringLiteral("丢弃失败，胶片仍保留")), 2.6);
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        if (animated) {
            window.setCursorRectRefreshSuppressed(rememberedSuppress);
        }
        return;
    }
    if (n > 0) {
        qCInfo(lcShelf) << "discarded" << n << (animated ? "with their departure" : "");
        if (animated) {
            const double now = platform::service<platform::Clock>().uptime();
            // The window's frame is read before the reload and the reveal can change it. The
            // second argument is a point in uptime, not a length: with now at 100.0 it is 100.38,
            // or 100.15 under reduced motion.
            m_shelf.removalCompaction().hold(
                platform::GlobalCoordinates::current().rectFromQt(QRectF(window.geometry())),
                now + (skin::reducedMotion() ? 0.15 : 0.38));
            ShelfDeparture::launch(departures);
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::discard);
        }
        // Before the reload, so that no card is built for a selection that is gone, and no
        // interaction of a discarded card goes on blocking collapseByUser and the breeze.
        m_shelf.forgetRecords(ids);
        m_shelf.reloadCards();
        if (animated && !snapping.isEmpty()) {
            view.cord()->startSnaps(hangerSnapsFor(snapping, view.width() / 2.0), false);
        }
        m_shelf.reveal(5.5);
        showDiscardStatus(n);
        // The task is bound to the controller and comes back through discardUndo(), so it does not
        // capture this object itself.
        m_expiry.after(kUndoWindow, foundation::weakly(m_shelf, [](FilmShelfController& shelf) {
                           DiscardUndo& discards = shelf.discardUndo();
                           // Marked as done first, because refreshUndoState below may cancel the
                           // same task.
                           discards.m_expiry.done();
                           discards.m_store.purgeDiscarded();
                           discards.refreshUndoState();
                       }));
    }
    if (animated) {
        window.setCursorRectRefreshSuppressed(rememberedSuppress);
        // The cursor areas are worked out again only if the suppression was really lifted and the
        // window takes the mouse.
        if (!rememberedSuppress && window.isVisible() && !window.ignoresMouseEvents()) {
            window.refreshCursorRects();
        }
    }
}

void DiscardUndo::discardAll()
{
    // The ids are gathered into a set of their own, since discardRecords changes the store's
    // records while it works.
    QSet<QUuid> ids;
    for (const FilmRecord& record : m_store.records()) {
        ids.insert(record.id);
    }
    discardRecords(ids);
}

void DiscardUndo::showDiscardStatus(int n)
{
    FilmShelfView& view = m_view;
    view.setStatus(countedText(n, foundation::textKey("已移除 1 项 · 30秒内点 ⋯ 也可撤销"),
                               foundation::textKey("已移除 {0} 项 · 30秒内点 ⋯ 也可撤销")),
                   true, true);
    m_shelf.presentation().playUndoRipple(true);
    // A later held or lasting status cancels this hold, and then the follow-up below does not run
    // either. If it runs, 24.5 of the 30 seconds remain, so an emptied shelf gets the hint about
    // the manage menu, and a shelf with films left gets a cleared pill.
    m_shelf.holdStatus(kDiscardStatusSeconds, [](FilmShelfController& shelf) {
        // An emptied shelf kept its pill for the chip until now; the shell shows the empty state
        // (with its own undo) from here on.
        if (shelf.isRevealed() && !shelf.removalCompaction().frame()) {
            shelf.presentation().foldEmptyShelf();
        }
        const DiscardUndo& discards = shelf.discardUndo();
        if (discards.m_store.canUndoDiscard() && discards.m_store.records().isEmpty()) {
            discards.m_view.setStatus(foundation::localized(QStringLiteral("30秒内可在 ⋯ 撤销")), true, true);
            shelf.presentation().playUndoRipple(true);
        } else {
            discards.m_view.setStatus(QString(), false, false);
        }
    });
}

void DiscardUndo::refreshUndoState()
{
    FilmStore& store = m_store;
    FilmShelfView& view = m_view;
    // The store judges the expiry by the time passed in, whether or not m_expiry has fired. Once
    // it has finalized the discard, the task has nothing left to purge.
    if (store.finalizeExpiredDiscard(referenceDateNow())) {
        m_expiry.cancel();
    }
    const bool can = store.canUndoDiscard();
    if (!can) {
        m_expiry.cancel();
    }
    view.setUndoAvailable(can, store.discardUndoExpiresAt());
    // A status being held keeps its text. showStatus calls this method again when its time is up,
    // and the hint appears then.
    if (can && store.records().isEmpty() && !m_shelf.isStatusHeld()) {
        view.setStatus(foundation::localized(QStringLiteral("30秒内可在 ⋯ 撤销")), true, true);
    }
    // Only a pill that offers the undo is cleared; any other message is left to run out by itself.
    if (!can && view.statusPill()->offersUndo()) {
        view.setStatus(QString(), false, false);
    }
}

// The store restores first, and the discard's motion is torn down only when that worked. After a
// throw m_expiry keeps running, so the undo can be tried again until it ends.
void DiscardUndo::undoDiscard()
{
    int n = 0;
    try {
        n = m_store.undoDiscard();
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "undoing the discard failed:" << error.message();
        m_shelf.showStatus(foundation::localized(QStringLiteral("暂时无法撤销，暂存副本仍保留")), 2.6);
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        return;
    }
    m_expiry.cancel();
    m_view.cord()->stopSnaps();
    m_shelf.removalCompaction().abandon();
    ShelfDeparture::cancelAll();
    m_shelf.reloadCards();
    m_shelf.reveal(3.0);
    qCInfo(lcShelf) << "undo restored" << n;
    // With nothing restored only the sound is left out; the reload, the reveal and the status line
    // still happen.
    if (n > 0) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::undo);
    }
    m_shelf.showStatus(countedText(n, foundation::textKey("已恢复 1 项"), foundation::textKey("已恢复 {0} 项")), 2.6);
}

// The view can notice the end before m_expiry fires, so the purge is done here and the task is
// dropped.
void DiscardUndo::handleUndoExpired()
{
    m_store.purgeDiscarded();
    m_expiry.cancel();
    refreshUndoState();
}

} // namespace vq::shelf
