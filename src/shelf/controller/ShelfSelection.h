#pragma once

#include "platform/Preferences.h"
#include "shelf/views/ShelfMultiAction.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace vq::shelf {
class FilmStore;

class FilmCard;
class FilmShelfController;
class FilmShelfView;
class ShelfWindow;
struct ShelfMenuActions;

// The multi-selection: image records chosen in order (at most 10) for comparing, stitching and
// sending, and whether select mode is on. A hold on a card enters select mode with it; Ctrl+click
// and the card's selection button toggle one. Main thread only.
class ShelfSelection {
public:
    static constexpr int kMaxSelection = 10;

    ShelfSelection(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window,
                   platform::Preferences& preferences);

    const QList<QUuid>& ids() const { return m_ids; }
    bool isSelectMode() const { return m_selectMode; }
    // Select mode on, or anything chosen.
    bool isActive() const { return m_selectMode || !m_ids.isEmpty(); }

    void toggle(const QUuid& id);
    void enterSelectMode(std::optional<QUuid> preselect = std::nullopt);
    // Select mode off and the choice emptied, with the cards and the bar redrawn.
    void clear();
    // Select mode off and the choice emptied; the caller redraws.
    void leave();
    // Keeps only the chosen records still among imageIDs; select mode ends with the last image.
    void retainOnly(const QSet<QUuid>& imageIDs);
    // The cards' marks and the selection bar brought up to date.
    void apply();
    // The selection marks a new or kept card of the record id takes.
    void configureCard(FilmCard& card, const QUuid& id) const;
    void updateStatus();
    ShelfMultiAction lastMultiAction() const;
    void setLastMultiAction(ShelfMultiAction action);
    // Hands 2 to 4 chosen images to the comparison (the shelf's compareRequested) and leaves select mode.
    void compare();
    // Sending the chosen images to a nearby device; false when it could not start.
    bool airDrop();

    // The view's selection bar, a card's selection gestures, the menus' selection rows.
    void wireView();
    void wireCard(FilmCard& card);
    void addMenuActions(ShelfMenuActions& actions);

private:
    void makePanelKey();
    // After a comparison: select mode off, the choice emptied, the shelf collapsing.
    void leaveAfterAction();

    FilmShelfController& m_shelf;
    FilmStore& m_store;
    FilmShelfView& m_view;
    ShelfWindow& m_window;
    platform::Preferences& m_preferences;
    QList<QUuid> m_ids;
    bool m_selectMode = false;
};

} // namespace vq::shelf
