// Dragging the whole stack, or the chosen images, out of the shelf from the handle.
#include "shelf/controller/StackDrag.h"

#include "foundation/Weakly.h"
#include "shelf/controller/FilmShelfController.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "shelf/controller/ShelfHandleHints.h"
#include "shelf/controller/ShelfItemActions.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfCordView.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/store/CountedText.h"

namespace vq::shelf {

namespace {

// The start has the opposite sign to the two endings, and a cancelled drag plucks harder (2.8)
// than a delivered one (1.6).
constexpr double kStartPluck = -4.2;
constexpr double kDeliveredPluck = 1.6;
constexpr double kCancelledPluck = 2.8;
constexpr double kNoticeSeconds = 2.6;

} // namespace

// Holds references only, so all four objects must outlive this one.
StackDrag::StackDrag(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfThumbnails& thumbnails)
    : m_shelf(shelf), m_store(store), m_view(view), m_thumbnails(thumbnails)
{
}

std::optional<StackDragItem> StackDrag::item(const FilmRecord& record)
{
    const std::optional<QString> file = m_shelf.itemActions().exportFilm(record.id);
    if (!file) {
        return std::nullopt; // its file is gone: the stack goes without it
    }
    StackDragItem item;
    item.id = record.id;
    item.fileURL = QUrl::fromLocalFile(*file);
    item.offersImageData = record.isImage();
    // Taken synchronously: cachedOrLoad() may return a null image and deliver later through
    // arrived(), which nothing here listens for.
    item.thumbnail = m_thumbnails.cachedOrDecoded(record);
    if (record.isImage()) {
        const QUuid id = record.id;
        // The full image is loaded only when the item is asked for it. The id is copied because
        // the record reference need not outlive this call, and a null image is the answer once the
        // controller is gone.
        item.loadImage = foundation::weaklyOr(m_shelf, QImage(), [id, &store = m_store](FilmShelfController&) {
            // The store lives as long as the controller held here.
            return store.loadImage(id);
        });
    }
    return item;
}

QList<StackDragItem> StackDrag::itemsForAll()
{
    QList<StackDragItem> items;
    const QList<FilmRecord> records = m_store.records();
    // Walked backwards to put the oldest film first: records C, B, A become items A, B, C.
    for (auto record = records.crbegin(); record != records.crend(); ++record) {
        if (auto item = this->item(*record)) {
            items.append(*item);
        }
    }
    return items;
}

QList<StackDragItem> StackDrag::itemsForSelection()
{
    QList<StackDragItem> items;
    // The items follow the order of the selection. An id whose record or file is gone is skipped,
    // so the result can be shorter than the selection, or empty.
    for (const QUuid& id : m_shelf.selection().ids()) {
        if (const FilmRecord* record = m_store.record(id)) {
            if (auto item = this->item(*record)) {
                items.append(*item);
            }
        }
    }
    return items;
}

void StackDrag::batchDragStateChanged(bool active, Qt::DropActions operation)
{
    stateChanged(active, operation, false);
}

void StackDrag::selectedBatchDragStateChanged(bool active, Qt::DropActions operation)
{
    stateChanged(active, operation, true);
}

// Both kinds of drag run through here, once at the start and once at the end. The operation is
// read only at the end, when the start's changes are undone and a copy gets its feedback.
void StackDrag::stateChanged(bool active, Qt::DropActions operation, bool selectedOnly)
{
    FilmShelfView& view = m_view;
    ShelfCordView& cord = *view.cord();
    const QList<FilmCard*>& cards = view.cards();
    const double middle = view.width() / 2.0;
    if (active) {
        m_shelf.stopBreeze();
        view.releaseHandCursor();
        // Held under dragID until the ending call releases it, so each start needs its matching
        // end.
        m_shelf.holdGesture(dragID);
        // Indices already unclipped are kept and added to; the ending call clears the whole set.
        const QSet<int> before = cord.unclippedIndices();
        QSet<int> unclipped = before;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            FilmCard* card = cards[i];
            if (selectedOnly && !m_shelf.selection().ids().contains(card->record().id)) {
                continue;
            }
            if (!card->isDraggingOut()) {
                card->setDraggingOut(true); // drawn as a faded ghost with its border dimmed
                card->update();
            }
            // The cord's indices are positions in the view's card list. A card already marked as
            // dragging is added as well.
            unclipped.insert(int(i));
        }
        cord.setUnclippedIndices(unclipped);
        // Repaints only when the set grew: {2} with cards 2 and 3 dragged becomes {2, 3}, while
        // {2, 3} stays as it was.
        if (unclipped != before) {
            cord.update();
        }
        cord.pluck(middle, kStartPluck);
        return;
    }
    m_shelf.releaseGesture(dragID);
    if (!cord.unclippedIndices().isEmpty()) {
        cord.setUnclippedIndices({});
        cord.update();
    }
    // An empty set of drop actions means that no target took the drop.
    const bool cancelled = operation == Qt::DropActions();
    cord.pluck(middle, cancelled ? kCancelledPluck : kDeliveredPluck);
    if (cancelled) {
        foundation::lightHapticTick();
    }
    for (FilmCard* card : cards) {
        // The mark set at the start, not the selection, tells which cards took part, since the
        // selection may have changed during the drag. After a drag of the whole stack every card
        // settles, marked or not.
        if (selectedOnly && !card->isDraggingOut()) {
            continue;
        }
        if (card->isDraggingOut()) {
            card->setDraggingOut(false);
            card->update();
        }
        card->playSettleAnimation(cancelled);
    }
    // A cancelled drag ends here, and so does one that finished with another action such as a
    // move: the sound, the pulse and the notice are for copies.
    if (!(operation & Qt::CopyAction)) {
        return;
    }
    // Looks at the present state, as the films or the selection may have gone while the drag ran.
    if (selectedOnly ? m_shelf.selection().ids().isEmpty() : m_store.records().isEmpty()) {
        return;
    }
    if (!selectedOnly) {
        m_shelf.handleHints().note(HandleHintUse::dragAll);
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    view.handle()->pulseAccent();
    // The number shown is the size of the selection now, not the number of items handed out at the
    // start. The notice for the whole stack names no number.
    m_shelf.showStatus(selectedOnly
                           ? countedText(m_shelf.selection().ids().size(), foundation::textKey("已抓取所选 1 张"),
                                         foundation::textKey("已抓取所选 {0} 张"))
                           : foundation::localized(QStringLiteral("已抓取所有")),
                       kNoticeSeconds);
}

void StackDrag::wireHandle()
{
    ShelfHandle& handle = *m_view.handle();
    // The items are built when the handle asks, so they reflect the store and the selection at
    // that moment. Both providers reach this object through the controller instead of capturing
    // it, and give an empty list once the controller is gone.
    handle.setStackProviders(
        foundation::weaklyOr(m_shelf, QList<StackDragItem>(),
                             [](FilmShelfController& shelf) { return shelf.stackDrag().itemsForAll(); }),
        foundation::weaklyOr(m_shelf, QList<StackDragItem>(),
                             [](FilmShelfController& shelf) { return shelf.stackDrag().itemsForSelection(); }));
    // The controller is also the receiver of both connections, so Qt drops them when it is
    // destroyed and the captured pointer is not used after that.
    FilmShelfController* shelf = &m_shelf;
    QObject::connect(&handle, &ShelfHandle::stackDragChanged, shelf, [shelf](bool active, Qt::DropActions operation) {
        shelf->stackDrag().batchDragStateChanged(active, operation);
    });
    QObject::connect(&handle, &ShelfHandle::selectedStackDragChanged, shelf,
                     [shelf](bool active, Qt::DropActions operation) {
                         shelf->stackDrag().selectedBatchDragStateChanged(active, operation);
                     });
}

} // namespace vq::shelf
