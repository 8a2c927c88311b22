#pragma once

#include <QList>
#include <QRectF>

#include <optional>

namespace vq::shelf {

class FilmCard;
class FilmShelfView;

// Where everything of the shelf view goes, and the sizes the view asks for: the cards' resting
// frames, the incoming slot of a drop, the round buttons, the handle, the pill and the hints.
// Reads the view's state and places its children; holds no state of its own. Main thread.
class ShelfViewLayout {
public:
    explicit ShelfViewLayout(FilmShelfView& view) : m_view(view) {}

    QList<QRectF> cardRestingFrames(double width) const;
    double preferredWidth() const;
    double preferredHeight(double width) const;
    std::optional<QRectF> incomingSlotRect(double width) const;
    void layoutStatusPill();
    // Every card keeps the frame it has now until the removal ends.
    void beginRemovalSlots();
    // The whole layout pass.
    void place();
    // Where the cards, the selection bar's zones and the manage button lie (debug log).
    void logSelectionLayout() const;
    // The card width a card asks for: 82 to 176 pt.
    static double cardWidth(const FilmCard& card);

private:
    FilmShelfView& m_view;
};

} // namespace vq::shelf
