#pragma once

#include "shelf/store/FilmRecord.h"

#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

namespace vq::platform {
class Preferences;
} // namespace vq::platform

namespace vq::shelf {
class FilmStore;

class FilmShelfController;
class HandOutCopies;
class ShelfThumbnails;

// What one card's item does when asked: opening it (the editor for an image, the desktop's
// program for the rest), copying it, saving it, showing it in the file manager, handing out its
// file, and the word after it was dragged out. Keeps where the last opened card stood. Main thread.
class ShelfItemActions {
public:
    ShelfItemActions(FilmShelfController& shelf, FilmStore& store, ShelfThumbnails& thumbnails, HandOutCopies& handOut,
                     platform::Preferences& preferences);

    void openRecord(const QUuid& id, bool edit, std::optional<QRectF> anchor = std::nullopt);
    // An opened image whose file did not decode after all: said as for a file that went.
    void openedImageUnreadable(const QUuid& id);
    void copyRecord(const QUuid& id);
    QString saveToDefaultFolder(const QUuid& id);
    void revealRecordInFinder(const QUuid& id);
    std::optional<QString> exportFilm(const QUuid& id);
    void dragFinished(const FilmRecord& record, Qt::DropActions operation);
    // Where the last opened card stood on the screen (global, y-up): the editor opens from there.
    std::optional<QRectF> lastRecallAnchor() const { return m_lastRecallAnchor; }

private:
    // The copy's status text and sound, once the item is on the clipboard.
    void announceCopy(const FilmRecord& record);

    FilmShelfController& m_shelf;
    FilmStore& m_store;
    ShelfThumbnails& m_thumbnails;
    HandOutCopies& m_handOut;
    platform::Preferences& m_preferences;
    std::optional<QRectF> m_lastRecallAnchor;
};

} // namespace vq::shelf
