// Discarding films with a 30-second undo, and the undo itself.
#include "shelf/controller/FilmShelfController.h"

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

constexpr double kUndoWindow = 30.0;
constexpr double kDiscardStatusSeconds = 5.5;

// The card as it looks now, with its remove button left out, and its frame on screen (y up).
std::optional<ShelfDeparture::Item> departureItem(FilmCard& card)
{
    ShelfActionButton* remove = card.removeButton();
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

void FilmShelfController::discardRecords(const QSet<QUuid>& ids)
{
    stopBreeze();
    const bool animated = m_window->isVisible() && m_revealState.revealed && !isPaused() && !m_suspended;
    QList<FilmCard*> marked;
    QList<DiscardedCardShape> snapping;
    bool rememberedSuppress = m_window->suppressCursorRectRefresh;
    if (animated) {
        for (FilmCard* card : m_view->cards()) {
            if (ids.contains(card->record().id)) {
                card->isDiscarding = true;
                marked.append(card);
                const CardFit fit = card->thumbnailFitSize(card->width(), kCardBoxHeight);
                snapping.append({QRectF(card->geometry()), fit.frameSize, card->windAngle});
            }
        }
        // The arrow stays where the pointer is until it moves: no hand over the card sliding in.
        const QPointF pointer = platform::service<platform::Pointer>().state().location;
        const QPointF inView = m_view->mapFromGlobal(platform::GlobalCoordinates::current().pointToQt(pointer));
        m_view->lockDiscardArrow(inView, pointer);
        m_window->suppressCursorRectRefresh = true;
    }
    cancelTask(m_idleThumbnailPurgeWork);
    QList<ShelfDeparture::Item> departures;
    if (animated) {
        for (FilmCard* card : std::as_const(marked)) {
            if (auto item = departureItem(*card)) {
                departures.append(*item);
            }
        }
    }
    int n = 0;
    try {
        n = m_store->discard(ids);
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "discarding failed:" << error.message();
        // The films stay: so do their cards, which must take the pointer again.
        for (FilmCard* card : std::as_const(marked)) {
            card->isDiscarding = false;
            card->update();
        }
        showStatus(localized(QStringLiteral("丢弃失败，胶片仍保留")), 2.6);
        AppFeedback::shared().play(FeedbackEvent::failure);
        if (animated) {
            m_window->suppressCursorRectRefresh = rememberedSuppress;
        }
        return;
    }
    if (n > 0) {
        if (animated) {
            if (!m_removalFrame) {
                m_removalFrame = platform::GlobalCoordinates::current().rectFromQt(QRectF(m_window->geometry()));
                m_view->beginRemovalSlots();
            }
            m_removalReadyAt = now() + (reducedMotion() ? 0.15 : 0.38);
            ShelfDeparture::launch(departures);
            AppFeedback::shared().play(FeedbackEvent::discard);
        }
        for (const QUuid& id : ids) {
            m_interactions.remove(id);
        }
        if (m_selectedID && ids.contains(*m_selectedID)) {
            m_selectedID.reset();
        }
        reloadCards();
        if (animated && !snapping.isEmpty()) {
            m_view->cord()->startSnaps(hangerSnapsFor(snapping, m_view->width() / 2.0), false);
        }
        reveal(5.5);
        showDiscardStatus(n);
        const QPointer<FilmShelfController> self(this);
        m_discardUndoWork.after(kUndoWindow, [self] {
            if (!self) {
                return;
            }
            self->m_discardUndoWork.done();
            self->m_store->purgeDiscarded();
            self->refreshUndoState();
        });
    }
    if (animated) {
        m_window->suppressCursorRectRefresh = rememberedSuppress;
        if (!rememberedSuppress && m_window->isVisible() && !m_window->ignoresMouseEvents()) {
            m_window->refreshCursorRects();
        }
    }
}

void FilmShelfController::discardAll()
{
    QSet<QUuid> ids;
    for (const FilmRecord& record : m_store->records()) {
        ids.insert(record.id);
    }
    discardRecords(ids);
}

std::function<void()> FilmShelfController::undoAction()
{
    const QPointer<FilmShelfController> self(this);
    return [self] {
        if (self) {
            self->undoDiscard();
        }
    };
}

void FilmShelfController::showDiscardStatus(int n)
{
    cancelTask(m_statusWork);
    m_view->setStatus(countedText(n, textKey("已移除 1 项 · 30秒内点 ⋯ 也可撤销"), textKey("已移除 {0} 项 · 30秒内点 ⋯ 也可撤销")),
                      true, undoAction());
    playUndoRipple(true);
    const QPointer<FilmShelfController> self(this);
    m_statusWork = platform::service<platform::Clock>().after(kDiscardStatusSeconds, [self] {
        if (!self) {
            return;
        }
        self->m_statusWork = 0;
        if (self->m_store->canUndoDiscard() && self->m_store->records().isEmpty()) {
            self->m_view->setStatus(localized(QStringLiteral("30秒内可在 ⋯ 撤销")), true, self->undoAction());
            self->playUndoRipple(true);
        } else {
            self->m_view->setStatus(QString(), false, nullptr);
        }
    });
}

void FilmShelfController::refreshUndoState()
{
    if (m_store->finalizeExpiredDiscard(referenceDateNow())) {
        m_discardUndoWork.cancel();
    }
    const bool can = m_store->canUndoDiscard();
    if (!can) {
        m_discardUndoWork.cancel();
    }
    m_view->setUndoAvailable(can, m_store->discardUndoExpiresAt());
    if (can && m_store->records().isEmpty() && !m_statusWork) {
        m_view->setStatus(localized(QStringLiteral("30秒内可在 ⋯ 撤销")), true, undoAction());
    }
    if (!can && m_view->statusPill()->onUndo) {
        m_view->setStatus(QString(), false, nullptr);
    }
}

void FilmShelfController::undoDiscard()
{
    int n = 0;
    try {
        n = m_store->undoDiscard();
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "undoing the discard failed:" << error.message();
        showStatus(localized(QStringLiteral("暂时无法撤销，暂存副本仍保留")), 2.6);
        AppFeedback::shared().play(FeedbackEvent::failure);
        return;
    }
    m_discardUndoWork.cancel();
    m_view->cord()->stopSnaps();
    endRemovalCompaction();
    m_removalFrame.reset();
    m_view->removalSlots.reset();
    m_view->setNeedsLayout();
    ShelfDeparture::cancelAll();
    reloadCards();
    reveal(3.0);
    if (n > 0) {
        AppFeedback::shared().play(FeedbackEvent::undo);
    }
    showStatus(countedText(n, textKey("已恢复 1 项"), textKey("已恢复 {0} 项")), 2.6);
}

void FilmShelfController::handleUndoExpired()
{
    m_store->purgeDiscarded();
    m_discardUndoWork.cancel();
    refreshUndoState();
}

} // namespace vq::shelf
