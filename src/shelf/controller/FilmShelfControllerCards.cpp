// Cards from the store, the thumbnail cache, focus, interactions and card positions.
#include "shelf/controller/FilmShelfController.h"

#include "shelf/controller/DiscardUndo.h"
#include "shelf/controller/PointerWiring.h"
#include "shelf/controller/RemovalCompaction.h"
#include "shelf/controller/ShelfPdfActions.h"
#include "shelf/controller/ShelfItemActions.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/controller/ShelfSelection.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "foundation/MemoryRelief.h"
#include "foundation/PirkError.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/HandOutCopies.h"
#include "shelf/controller/ShelfPointerTick.h"
#include "shelf/controller/ShelfFrame.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfWindow.h"

namespace vq::shelf {

// Rebuilds the card list from the store's records while carrying over cards that are in use.
// Callers that want a certain card selected set m_selectedID first, since configureCard reads it
// here.
void FilmShelfController::reloadCards()
{
    stopBreeze();
    m_removalCompaction->end();
    const QList<FilmRecord>& records = m_store->records();
    if (m_view->removalSlots()) {
        // The slots can stay while each record has one. A single record without a slot, such as a
        // new arrival, makes them incomplete, so they are given up.
        const bool added = std::any_of(records.cbegin(), records.cend(),
                                       [this](const FilmRecord& r) { return !m_view->removalSlots()->contains(r.id); });
        if (added) {
            m_removalCompaction->abandon();
        }
    }
    // Two sets, because the selection keeps images alone while recordsChanged reports all ids.
    QSet<QUuid> imageIDs;
    QSet<QUuid> allIDs;
    for (const FilmRecord& record : records) {
        allIDs.insert(record.id);
        if (record.isImage()) {
            imageIDs.insert(record.id);
        }
    }
    m_selection->retainOnly(imageIDs);
    // A card being pressed or dragged stays the same widget: it owns the gesture, and a drag-out
    // whose source went away would never reach its drop.
    QHash<QUuid, FilmCard*> kept;
    // Their files are on their way to a drop, which the receiver reads after it: kept until a
    // later change of the shelf (or its end) even when their records go now.
    QSet<QUuid> draggedOut;
    for (FilmCard* card : m_view->cards()) {
        if (m_interactions.contains(card->record().id)) {
            kept.insert(card->record().id, card);
        }
        if (card->isDraggingOut()) {
            draggedOut.insert(card->record().id);
        }
    }
    QList<FilmCard*> cards;
    int index = 0;
    // Walks the records backwards so the last one in the store comes first on the shelf. With A,
    // B, C stored, C gets index 0 and position 1, and A gets index 2 and position 3.
    for (auto it = records.crbegin(); it != records.crend(); ++it, ++index) {
        // take yields null for a card that is not in use. A held card whose record has gone is
        // left in kept and stays out of the new list.
        if (FilmCard* card = kept.take(it->id)) {
            // Compared before reposition hands over the new record, while the card still tells
            // which revision its thumbnail belongs to.
            if (card->record().revision != it->revision) {
                card->setThumbnail(m_thumbnails->cachedOrLoad(*it));
            }
            card->reposition(*it, index + 1);
            configureCard(*card, *it);
            cards.append(card);
        } else {
            cards.append(makeCard(index, *it));
        }
    }
    m_thumbnails->retainOnly(records);
    m_handOut->retainOnly(records, draggedOut);
    Q_EMIT recordsChanged(allIDs);
    m_view->setCards(cards);
    m_selection->updateStatus();
    m_discardUndo->refreshUndoState();
    m_presentation->applyPresentation(m_window->isVisible());
}

// Wires a new card once. State that changes later belongs in configureCard, because reloadCards
// calls that for kept cards too, and connecting there would make their signals fire twice.
FilmCard* FilmShelfController::makeCard(int index, const FilmRecord& record)
{
    auto* card = new FilmCard(record, m_thumbnails->cachedOrLoad(record), index + 1);
    configureCard(*card, record);

    connect(card, &FilmCard::recallRequested, this, [this](const FilmRecord& r) { openRecord(r.id, false); });
    connect(card, &FilmCard::editRequested, this, [this](const FilmRecord& r) { openRecord(r.id, true); });
    connect(card, &FilmCard::copyRequested, this, [this](const FilmRecord& r) { itemActions().copyRecord(r.id); });
    connect(card, &FilmCard::saveRequested, this, [this](const FilmRecord& r) {
        try {
            saveToDefaultFolder(r.id);
        } catch (const PirkError& error) {
            qCWarning(lcShelf) << "saving from the card failed:" << error.message();
            showStatus(localized(QStringLiteral("保存失败，内容仍在架上")), 2.6);
            AppFeedback::shared().play(FeedbackEvent::failure);
        }
    });
    connect(card, &FilmCard::revealRequested, this, [this](const FilmRecord& r) { itemActions().revealRecordInFinder(r.id); });
    const FilmRecord captured = record;
    // Holds the id alone, so each call asks the store for the image as it is at that time.
    card->setOriginalImageLoader(weaklyOr(*this, QImage(), [id = captured.id](FilmShelfController& shelf) {
        return shelf.m_store->loadImage(id);
    }));
    connect(card, &FilmCard::focused, this, [this](const FilmRecord& r) {
        stopBreeze();
        focusCard(r.id);
    });
    connect(card, &FilmCard::breezeInterrupted, this, &FilmShelfController::stopBreeze);
    card->setExportProvider(weaklyOr(*this, std::optional<QUrl>(), [](FilmShelfController& shelf, const FilmRecord& r) {
        const auto path = shelf.itemActions().exportFilm(r.id);
        return path ? std::optional<QUrl>(QUrl::fromLocalFile(*path)) : std::nullopt;
    }));
    connect(card, &FilmCard::pdfConversionRequested, this, [this](const FilmRecord& r) { m_pdfActions->convertImageToPDF(r.id); });
    connect(card, &FilmCard::pdfPagesHangRequested, this, [this](const FilmRecord& r) { m_pdfActions->convertPDFToImages(r.id); });
    connect(card, &FilmCard::pdfPagesExportRequested, this, [this](const FilmRecord& r) { m_pdfActions->exportPDFPages(r.id); });
    connect(card, &FilmCard::interactionChanged, this,
            [this](const FilmRecord& r, bool active) { setCardInteraction(r.id, active); });
    // Uses the record copied when the card was made, not the one the signal brings, so the end of
    // a drag can be handled after the store has dropped the record.
    connect(card, &FilmCard::dragFinished, this, [this, captured](const FilmRecord&, Qt::DropActions operation) {
        itemActions().dragFinished(captured, operation);
    });
    m_pointerWiring->wireCard(*card);
    m_selection->wireCard(*card);
    return card;
}

void FilmShelfController::configureCard(FilmCard& card, const FilmRecord& record)
{
    card.setSelected(m_selectedID == record.id);
    m_selection->configureCard(card, record.id);
}

void FilmShelfController::thumbnailArrived(const QUuid& id, qint64 revision, const QImage& image)
{
    for (FilmCard* card : m_view->cards()) {
        // The image may arrive after an edit: one loaded for revision 1 is ignored by a card now
        // at revision 2. A missing revision counts as 0.
        if (card->record().id == id && card->record().revision.value_or(0) == revision) {
            card->setThumbnail(image);
        }
    }
    m_view->cardThumbnailsChanged();
}

void FilmShelfController::scheduleIdleThumbnailPurge()
{
    // Each call restarts the 20 seconds, so at most one purge is waiting.
    cancelTask(m_idleThumbnailPurgeWork);
    m_idleThumbnailPurgeWork = platform::service<platform::Clock>().after(20.0, weakly(*this, [](FilmShelfController& shelf) {
        // Cleared first, as the task has run and there is nothing left for
        // cancelIdleThumbnailPurge to cancel.
        shelf.m_idleThumbnailPurgeWork = 0;
        shelf.purgeIdleThumbnails();
    }));
}

void FilmShelfController::purgeIdleThumbnails()
{
    // A held card blocks the purge even on a collapsed shelf. Nothing is rescheduled here; another
    // call to scheduleIdleThumbnailPurge is needed.
    if ((isActive() && m_presentation->isRevealed()) || !m_interactions.isEmpty()) {
        return;
    }
    if (m_window->isVisible()) {
        m_window->hide();
        m_view->setCollapsed(true);
        m_window->setWindowOpacity(1.0);
    }
    // Both steps are needed: the cards keep the images they were given, so emptying the cache
    // alone would leave that memory in use.
    m_thumbnails->purge();
    for (FilmCard* card : m_view->cards()) {
        card->setThumbnail(QImage());
        card->setRecentBorderVisible(false);
    }
    m_presentation->parkHiddenWindow();
    relieveMemory();
    relieveMallocPressure();
}

void FilmShelfController::cancelIdleThumbnailPurge()
{
    cancelTask(m_idleThumbnailPurgeWork);
}

void FilmShelfController::showNewCard(const QUuid& id, const QImage& thumbnail)
{
    // The capture's own thumbnail spares the card a decode of its poster.
    m_thumbnails->keep(id, 0, thumbnail);
    // Set before the reload, which selects the card through configureCard.
    m_selectedID = id;
    reloadCards();
}

void FilmShelfController::greetArrival(const std::optional<QUuid>& id)
{
    if (!m_window->isVisible() || isPaused() || m_presentation->isSuspended()) {
        return;
    }
    // Without an id no card swings, but the handle and the plus still respond.
    if (id) {
        for (FilmCard* card : m_view->cards()) {
            if (card->record().id == *id) {
                card->playArrivalSwing();
                break;
            }
        }
    }
    if (ShelfHandle* handle = m_view->handle()) {
        handle->pulseAccent();
    }
    if (!m_view->collapsed()) {
        m_view->playPlusLanding();
    }
}

void FilmShelfController::showHung(const std::optional<QUuid>& focus)
{
    m_selectedID = focus;
    reloadCards();
}

bool FilmShelfController::isWindowVisible() const
{
    return m_window->isVisible();
}

void FilmShelfController::playCaptureArrival(const QUuid& id)
{
    // The new card swings in (it leaves the motion out itself under reduced motion).
    for (FilmCard* card : m_view->cards()) {
        if (card->record().id == id) {
            card->playArrivalSwing();
        }
    }
    // Placed after the swing, so these conditions hold back the handle's pulse but not the card's
    // motion, unlike greetArrival, which checks before doing either.
    if (!m_window->isVisible() || isPaused() || m_presentation->isSuspended() || m_view->acceptingDrop()) {
        return;
    }
    if (ShelfHandle* handle = m_view->handle()) {
        handle->pulseAccent();
    }
}

void FilmShelfController::focusCard(const QUuid& id)
{
    if (m_selectedID == id) {
        return;
    }
    m_selectedID = id;
    for (FilmCard* card : m_view->cards()) {
        const bool selected = card->record().id == id;
        // Only cards whose state flips are repainted: moving focus from one card to another
        // touches those two.
        if (card->selected() != selected) {
            card->setSelected(selected);
            card->update();
        }
    }
}

void FilmShelfController::setCardInteraction(const QUuid& id, bool active)
{
    if (active) {
        // While the id is in this set, reloadCards keeps the widget, the idle purge is put off and
        // the breeze is not allowed.
        m_interactions.insert(id);
        // A press may become a drag-out, which needs the file at once: a large item's copy
        // starts now, off the main thread, and the drag finds it made or on its way.
        const FilmRecord* record = m_store->record(id);
        if (record && !record->isImage()) {
            // The result is dropped here, as the call serves just to start the copy.
            m_handOut->request(id, [](std::optional<QString>, const QString&) {});
        }
    } else if (m_interactions.remove(id) && m_interactions.isEmpty()) {
        // Reached when the last held card is let go; a release for an id that was not held changes
        // nothing.
        syncHover();
    }
}

void FilmShelfController::forgetRecords(const QSet<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        m_interactions.remove(id);
    }
    if (m_selectedID && ids.contains(*m_selectedID)) {
        m_selectedID.reset();
    }
}

// Gives a card's place on screen: measured from the widget while the window is visible, otherwise
// estimated from the shelf's frame. Empty when the card is unknown or no frame exists.
std::optional<QRectF> FilmShelfController::cardScreenFrame(const QUuid& id)
{
    const QList<FilmCard*>& cards = m_view->cards();
    const auto found = std::find_if(cards.cbegin(), cards.cend(), [&id](const FilmCard* c) { return c->record().id == id; });
    if (found == cards.cend()) {
        return std::nullopt;
    }
    const FilmCard* card = *found;
    if (m_window->isVisible()) {
        const QRectF global(card->mapToGlobal(QPointF(0, 0)), QSizeF(card->size()));
        return platform::GlobalCoordinates::current().rectFromQt(global);
    }
    // The removal frame, while there is one, takes precedence over the presentation's.
    const std::optional<QRectF> removalFrame = m_removalCompaction->frame();
    const auto panel = removalFrame ? removalFrame : m_presentation->shelfFrame();
    if (!panel) {
        return std::nullopt;
    }
    // The estimate follows card order: width from the panel and the card count, height from
    // fitting the thumbnail into that width and kCardBoxHeight, and place from the card's index.
    const int n = int(cards.size());
    const double w = estimatedCardWidth(panel->width(), n);
    const double h = card->thumbnailFitSize(w, kCardBoxHeight).imageSize.height();
    return estimatedCardScreenFrame(*panel, int(found - cards.cbegin()), n, h);
}

} // namespace vq::shelf
