#pragma once

#include "platform/ClockTask.h"

#include <QSet>
#include <QUuid>

#include <functional>

namespace vq::shelf {
class FilmStore;

class FilmShelfController;
class ShelfWindow;
class FilmShelfView;

// Discarding films, with their departure and the cord's snaps, and the undo that brings them
// back for 30 seconds; the status line and the manage button that offer the undo. Owns the
// undo's expiry. Main thread only.
class DiscardUndo {
public:
    DiscardUndo(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window);

    void discardRecords(const QSet<QUuid>& ids);
    void discardAll();
    void undoDiscard();
    void showDiscardStatus(int n);
    // The undo's time ran out while the view showed it.
    void handleUndoExpired();
    // Follows the store: an expired discard is purged, the view offers the undo while it can.
    void refreshUndoState();

private:
    FilmShelfController& m_shelf;
    FilmStore& m_store;
    FilmShelfView& m_view;
    ShelfWindow& m_window;
    platform::ClockTask m_expiry;
};

} // namespace vq::shelf
