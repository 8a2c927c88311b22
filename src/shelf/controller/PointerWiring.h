#pragma once

#include <QPointF>

#include <optional>

namespace vq::shelf {

class FilmCard;
class FilmShelfController;
class ShelfWindow;
class FilmShelfView;

// The pointer's part of the shelf's wiring: the view's menus and undo expiry, the window's
// pointer motion, the handle's drags and a card's discard; and the cursor the pointer gets.
// Main thread only.
class PointerWiring {
public:
    PointerWiring(FilmShelfController& shelf, FilmShelfView& view, ShelfWindow& window);

    void wire();
    void wireCard(FilmCard& card);
    // Hands the pointer (view coordinates; none while something else owns it) to the view's
    // cursor choice, or gives the shelf's cursor up while the shelf cannot take the pointer.
    void syncCursor(std::optional<QPointF> point);

private:
    FilmShelfController& m_shelf;
    FilmShelfView& m_view;
    ShelfWindow& m_window;
};

} // namespace vq::shelf
