// Cards from the store's records, their thumbnails and where they stand.
#include "shelf/controller/ShelfCards.h"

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

ShelfCards::ShelfCards(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window,
                       ShelfThumbnails& thumbnails, HandOutCopies& handOut)
    : m_shelf(shelf), m_store(store), m_view(view), m_window(window), m_thumbnails(thumbnails), m_handOut(handOut)
{
    // Pictures that arrive after a card was made reach it through this signal.
    connect(&m_thumbnails, &ShelfThumbnails::arrived, this, &ShelfCards::thumbnailArrived);
}

// Rebuilds the card list from the store. Running effects are ended first; then the selection is
// trimmed, cards under a gesture are reused and the others made anew, and the caches are cut down
// to the remaining records. Only once the view has the new list do the selection status, the undo
// state and the presentation follow.
void ShelfCards::reload()
{
    m_shelf.stopBreeze();
    m_shelf.removalCompaction().end();
    const QList<FilmRecord>& records = m_store.records();
    if (m_view.removalSlots()) {
        // A record without a removal slot has been added since the slots were laid out, so they no
        // longer describe the row. A change that only takes records away leaves them in use.
        const bool added = std::any_of(records.cbegin(), records.cend(),
                                       [this](const FilmRecord& r) { return !m_view.removalSlots()->contains(r.id); });
        if (added) {
            m_shelf.removalCompaction().abandon();
        }
    }
    // Two sets, because the selection may hold images only, while recordsChanged reports every
    // record.
    QSet<QUuid> imageIDs;
    QSet<QUuid> allIDs;
    for (const FilmRecord& record : records) {
        allIDs.insert(record.id);
        if (record.isImage()) {
            imageIDs.insert(record.id);
        }
    }
    m_shelf.selection().retainOnly(imageIDs);
    // A card being pressed or dragged stays the same widget: it owns the gesture, and a drag-out
    // whose source went away would never reach its drop.
    QHash<QUuid, FilmCard*> kept;
    // Their files are on their way to a drop, which the receiver reads after it: kept until a
    // later change of the shelf (or its end) even when their records go now.
    QSet<QUuid> draggedOut;
    for (FilmCard* card : m_view.cards()) {
        if (m_shelf.isInteracting(card->record().id)) {
            kept.insert(card->record().id, card);
        }
        if (card->isDraggingOut()) {
            draggedOut.insert(card->record().id);
        }
    }
    QList<FilmCard*> cards;
    int index = 0;
    // Walked backwards: the store's last record becomes the first card. Of three records, the last
    // gets index 0 and number 1, the first gets index 2 and number 3.
    for (auto it = records.crbegin(); it != records.crend(); ++it, ++index) {
        // take() also empties the map as it goes; a pressed card whose record is gone is never
        // taken, and so is missing from the new list.
        if (FilmCard* card = kept.take(it->id)) {
            // Compared before reposition() is handed the new record. With the same revision the
            // card keeps the picture it has.
            if (card->record().revision != it->revision) {
                card->setThumbnail(m_thumbnails.cachedOrLoad(*it));
            }
            card->reposition(*it, index + 1);
            configure(*card, *it);
            cards.append(card);
        } else {
            cards.append(makeCard(index, *it));
        }
    }
    m_thumbnails.retainOnly(records);
    m_handOut.retainOnly(records, draggedOut);
    // Emitted before setCards(), so a directly connected receiver still finds the previous cards
    // in the view.
    Q_EMIT m_shelf.recordsChanged(allIDs);
    m_view.setCards(cards);
    m_shelf.selection().updateStatus();
    m_shelf.discardUndo().refreshUndoState();
    m_shelf.presentation().applyPresentation(m_window.isVisible());
}

// Makes a card and wires it up. Most handlers pass on just the record's id, so the action works on
// what the store holds at that moment, not on the state the card was made from.
FilmCard* ShelfCards::makeCard(int index, const FilmRecord& record)
{
    auto* card = new FilmCard(record, m_thumbnails.cachedOrLoad(record), index + 1);
    configure(*card, record);

    connect(card, &FilmCard::recallRequested, this, [this](const FilmRecord& r) { m_shelf.openRecord(r.id, false); });
    connect(card, &FilmCard::editRequested, this, [this](const FilmRecord& r) { m_shelf.openRecord(r.id, true); });
    connect(card, &FilmCard::copyRequested, this,
            [this](const FilmRecord& r) { m_shelf.itemActions().copyRecord(r.id); });
    connect(card, &FilmCard::saveRequested, this, [this](const FilmRecord& r) {
        // Caught here, since an exception must not leave a slot and pass through Qt's signal code.
        try {
            m_shelf.saveToDefaultFolder(r.id);
        } catch (const foundation::PirkError& error) {
            qCWarning(lcShelf) << "saving from the card failed:" << error.message();
            m_shelf.showStatus(foundation::localized(QStringLiteral("保存失败，内容仍在架上")), 2.6);
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        }
    });
    connect(card, &FilmCard::revealRequested, this,
            [this](const FilmRecord& r) { m_shelf.itemActions().revealRecordInFinder(r.id); });
    // A copy, because the parameter is a reference that need not outlive this call, while the drag
    // handler below runs much later and still needs the whole record.
    const FilmRecord captured = record;
    // A plain callback is not dropped by Qt with its target as a connection is, hence the weak
    // wrapper: with this object gone, the card gets a null image.
    card->setOriginalImageLoader(foundation::weaklyOr(
        *this, QImage(), [id = captured.id](ShelfCards& cards) { return cards.m_store.loadImage(id); }));
    connect(card, &FilmCard::focused, this, [this](const FilmRecord& r) {
        m_shelf.stopBreeze();
        m_shelf.focusCard(r.id);
    });
    connect(card, &FilmCard::breezeInterrupted, &m_shelf, &FilmShelfController::stopBreeze);
    // Bound to the controller, not to this object. A failed export gives no path, and the card
    // then gets no URL.
    card->setExportProvider(
        foundation::weaklyOr(m_shelf, std::optional<QUrl>(), [](FilmShelfController& shelf, const FilmRecord& r) {
            const auto path = shelf.itemActions().exportFilm(r.id);
            return path ? std::optional<QUrl>(QUrl::fromLocalFile(*path)) : std::nullopt;
        }));
    connect(card, &FilmCard::pdfConversionRequested, this,
            [this](const FilmRecord& r) { m_shelf.pdfActions().convertImageToPDF(r.id); });
    connect(card, &FilmCard::pdfPagesHangRequested, this,
            [this](const FilmRecord& r) { m_shelf.pdfActions().convertPDFToImages(r.id); });
    connect(card, &FilmCard::pdfPagesExportRequested, this,
            [this](const FilmRecord& r) { m_shelf.pdfActions().exportPDFPages(r.id); });
    connect(card, &FilmCard::interactionChanged, this,
            [this](const FilmRecord& r, bool active) { m_shelf.setCardInteraction(r.id, active); });
    connect(card, &FilmCard::dragFinished, this, [this, captured](const FilmRecord&, Qt::DropActions operation) {
        m_shelf.itemActions().dragFinished(captured, operation);
    });
    m_shelf.pointerWiring().wireCard(*card);
    m_shelf.selection().wireCard(*card);
    return card;
}

void ShelfCards::configure(FilmCard& card, const FilmRecord& record)
{
    card.setSelected(m_shelf.selectedID() == record.id);
    m_shelf.selection().configureCard(card, record.id);
}

// Both id and revision must match, with a missing revision counting as 0: a picture loaded for
// revision 1 is ignored by a card that has moved on to revision 2.
void ShelfCards::thumbnailArrived(const QUuid& id, qint64 revision, const QImage& image)
{
    for (FilmCard* card : m_view.cards()) {
        if (card->record().id == id && card->record().revision.value_or(0) == revision) {
            card->setThumbnail(image);
        }
    }
    m_view.cardThumbnailsChanged();
}

// Asks for a purge in 20 seconds. Whether the shelf is really idle is checked when the time is up,
// so a shelf opened again meanwhile keeps its pictures even if nobody cancels.
void ShelfCards::scheduleIdleThumbnailPurge()
{
    // The task goes with this object, so it never outlives it.
    m_idlePurge.after(20.0, [this] {
        m_idlePurge.done();
        purgeIdleThumbnails();
    });
}

void ShelfCards::purgeIdleThumbnails()
{
    // An open shelf in use, or a card under a gesture, stops the purge. It is not scheduled again
    // here; a later one needs a new call.
    if ((m_shelf.isActive() && m_shelf.isRevealed()) || m_shelf.hasInteractions()) {
        return;
    }
    if (m_window.isVisible()) {
        m_window.hide();
        m_view.setCollapsed(true);
        // Set back to full once the window is hidden, so that a fade does not carry over into the
        // next showing.
        m_window.setWindowOpacity(1.0);
    }
    m_thumbnails.purge();
    // QImage shares its pixels between copies, so emptying the cache frees nothing while a card
    // still holds the same picture. The memory relief below comes last for the same reason: the
    // pixels must be released first.
    for (FilmCard* card : m_view.cards()) {
        card->setThumbnail(QImage());
        card->setRecentBorderVisible(false);
    }
    m_shelf.presentation().parkHiddenWindow();
    foundation::relieveMemory();
    foundation::relieveMallocPressure();
}

// Gives nothing for an unknown id, or when the panel is hidden and has no frame to estimate from.
std::optional<QRectF> ShelfCards::screenFrame(const QUuid& id)
{
    const QList<FilmCard*>& cards = m_view.cards();
    const auto found =
        std::find_if(cards.cbegin(), cards.cend(), [&id](const FilmCard* c) { return c->record().id == id; });
    if (found == cards.cend()) {
        return std::nullopt;
    }
    const FilmCard* card = *found;
    if (m_window.isVisible()) {
        // Qt's global coordinates run down from the top, so the real frame is converted to the
        // y-up space that the estimate below uses already.
        const QRectF global(card->mapToGlobal(QPointF(0, 0)), QSizeF(card->size()));
        return platform::GlobalCoordinates::current().rectFromQt(global);
    }
    // While a removal is being compacted its frame goes first; the regular shelf frame is the
    // fallback.
    const std::optional<QRectF> removalFrame = m_shelf.removalCompaction().frame();
    const auto panel = removalFrame ? removalFrame : m_shelf.presentation().shelfFrame();
    if (!panel) {
        return std::nullopt;
    }
    const int n = int(cards.size());
    const double w = estimatedCardWidth(panel->width(), n);
    // The width has to be known first, as the height of the fitted picture depends on it.
    const double h = card->thumbnailFitSize(w, kCardBoxHeight).imageSize.height();
    return estimatedCardScreenFrame(*panel, int(found - cards.cbegin()), n, h);
}

} // namespace vq::shelf
