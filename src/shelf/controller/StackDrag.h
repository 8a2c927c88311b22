#pragma once

#include "shelf/store/FilmRecord.h"
#include "shelf/views/StackDragImage.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace vq::shelf {
class FilmStore;

class FilmShelfController;
class ShelfThumbnails;
class FilmShelfView;

// Dragging the whole stack, or the chosen images, out of the shelf from the handle: one item
// per film, oldest first (or in the order chosen); the cards fade while it runs and the cord
// plucks when it starts and ends. Main thread only.
class StackDrag {
public:
    StackDrag(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfThumbnails& thumbnails);

    // Hands the handle its drag sources and state callbacks.
    void wireHandle();
    QList<StackDragItem> itemsForAll();
    QList<StackDragItem> itemsForSelection();
    void batchDragStateChanged(bool active, Qt::DropActions operation);
    void selectedBatchDragStateChanged(bool active, Qt::DropActions operation);
    // The gesture a stack drag holds while it runs (see FilmShelfController::setCardInteraction).
    const QUuid dragID = QUuid::createUuid();

private:
    std::optional<StackDragItem> item(const FilmRecord& record);
    void stateChanged(bool active, Qt::DropActions operation, bool selectedOnly);

    FilmShelfController& m_shelf;
    FilmStore& m_store;
    FilmShelfView& m_view;
    ShelfThumbnails& m_thumbnails;
};

} // namespace vq::shelf
