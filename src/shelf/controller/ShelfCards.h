#pragma once

#include "platform/ClockTask.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QUuid>

#include <optional>

namespace vq::shelf {
class FilmStore;
struct FilmRecord;

class FilmCard;
class FilmShelfController;
class FilmShelfView;
class HandOutCopies;
class ShelfThumbnails;
class ShelfWindow;

// The cards made from the store's records: rebuilt after every change (a card under a gesture
// kept as it is), wired to the actions on their records, given their thumbnails as they arrive,
// and emptied of them after a while hidden. Owned by the controller. Main thread only.
class ShelfCards : public QObject {
    Q_OBJECT
public:
    ShelfCards(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window,
               ShelfThumbnails& thumbnails, HandOutCopies& handOut);

    void reload();
    FilmCard* makeCard(int index, const FilmRecord& record);
    // The focus and selection marks a new or kept card takes.
    void configure(FilmCard& card, const FilmRecord& record);
    void scheduleIdleThumbnailPurge();
    void cancelIdleThumbnailPurge() { m_idlePurge.cancel(); }
    void purgeIdleThumbnails();
    // Where the card stands on the screen (global, y-up), estimated while the panel is hidden.
    std::optional<QRectF> screenFrame(const QUuid& id);

private:
    void thumbnailArrived(const QUuid& id, qint64 revision, const QImage& image);

    FilmShelfController& m_shelf;
    FilmStore& m_store;
    FilmShelfView& m_view;
    ShelfWindow& m_window;
    ShelfThumbnails& m_thumbnails;
    HandOutCopies& m_handOut;
    platform::ClockTask m_idlePurge;
};

} // namespace vq::shelf
