// Dragging the whole stack, or the chosen images, out of the shelf from the handle.
#include "shelf/controller/FilmShelfController.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "shelf/controller/ShelfHandleHints.h"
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

constexpr double kStartPluck = -4.2;
constexpr double kDeliveredPluck = 1.6;
constexpr double kCancelledPluck = 2.8;
constexpr double kNoticeSeconds = 2.6;

} // namespace

std::optional<StackDragItem> FilmShelfController::stackDragItem(const FilmRecord& record)
{
    const std::optional<QString> file = exportFilm(record.id);
    if (!file) {
        return std::nullopt;  // its file is gone: the stack goes without it
    }
    StackDragItem item;
    item.id = record.id;
    item.fileURL = QUrl::fromLocalFile(*file);
    item.offersImageData = record.isImage();
    item.thumbnail = m_thumbnails->cachedOrDecoded(record);
    if (record.isImage()) {
        const QPointer<FilmShelfController> self(this);
        const QUuid id = record.id;
        item.loadImage = [self, id] { return self ? self->m_store->loadImage(id) : QImage(); };
    }
    return item;
}

QList<StackDragItem> FilmShelfController::stackDragItemsForAll()
{
    QList<StackDragItem> items;
    const QList<FilmRecord> records = m_store->records();
    for (auto record = records.crbegin(); record != records.crend(); ++record) {
        if (auto item = stackDragItem(*record)) {
            items.append(*item);
        }
    }
    return items;
}

QList<StackDragItem> FilmShelfController::stackDragItemsForSelection()
{
    QList<StackDragItem> items;
    for (const QUuid& id : m_selection->ids()) {
        if (const FilmRecord* record = m_store->record(id)) {
            if (auto item = stackDragItem(*record)) {
                items.append(*item);
            }
        }
    }
    return items;
}

void FilmShelfController::batchDragStateChanged(bool active, Qt::DropActions operation)
{
    stackDragStateChanged(active, operation, false);
}

void FilmShelfController::selectedBatchDragStateChanged(bool active, Qt::DropActions operation)
{
    stackDragStateChanged(active, operation, true);
}

void FilmShelfController::stackDragStateChanged(bool active, Qt::DropActions operation, bool selectedOnly)
{
    ShelfCordView& cord = *m_view->cord();
    const QList<FilmCard*>& cards = m_view->cards();
    const double middle = m_view->width() / 2.0;
    if (active) {
        stopBreeze();
        m_view->releaseHandCursor();
        m_interactions.insert(batchDragID);
        const QSet<int> before = cord.unclippedIndices;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            FilmCard* card = cards[i];
            if (selectedOnly && !m_selection->ids().contains(card->record().id)) {
                continue;
            }
            if (!card->isDraggingOut) {
                card->isDraggingOut = true;  // drawn as a faded ghost with its border dimmed
                card->update();
            }
            cord.unclippedIndices.insert(int(i));
        }
        if (cord.unclippedIndices != before) {
            cord.update();
        }
        cord.pluck(middle, kStartPluck);
        return;
    }
    m_interactions.remove(batchDragID);
    if (!cord.unclippedIndices.isEmpty()) {
        cord.unclippedIndices.clear();
        cord.update();
    }
    const bool cancelled = operation == Qt::DropActions();
    cord.pluck(middle, cancelled ? kCancelledPluck : kDeliveredPluck);
    if (cancelled) {
        lightHapticTick();
    }
    for (FilmCard* card : cards) {
        if (selectedOnly && !card->isDraggingOut) {
            continue;
        }
        if (card->isDraggingOut) {
            card->isDraggingOut = false;
            card->update();
        }
        card->playSettleAnimation(cancelled);
    }
    if (!(operation & Qt::CopyAction)) {
        return;
    }
    if (selectedOnly ? m_selection->ids().isEmpty() : m_store->records().isEmpty()) {
        return;
    }
    if (!selectedOnly) {
        m_handleHints->note(HandleHintUse::dragAll);
    }
    AppFeedback::shared().play(FeedbackEvent::copy);
    m_view->handle()->pulseAccent();
    showStatus(selectedOnly ? countedText(m_selection->ids().size(), textKey("已抓取所选 1 张"), textKey("已抓取所选 {0} 张"))
                            : localized(QStringLiteral("已抓取所有")),
               kNoticeSeconds);
}

void FilmShelfController::wireHandleDrags()
{
    ShelfHandle& handle = *m_view->handle();
    const QPointer<FilmShelfController> self(this);
    handle.exportStackForDragging = [self] { return self ? self->stackDragItemsForAll() : QList<StackDragItem>(); };
    handle.exportSelectedForDragging = [self] {
        return self ? self->stackDragItemsForSelection() : QList<StackDragItem>();
    };
    handle.onBatchDragState = [self](bool active, Qt::DropActions operation) {
        if (self) {
            self->batchDragStateChanged(active, operation);
        }
    };
    handle.onSelectedBatchDragState = [self](bool active, Qt::DropActions operation) {
        if (self) {
            self->selectedBatchDragStateChanged(active, operation);
        }
    };
}

} // namespace vq::shelf
