#pragma once

namespace vq::shelf {

class FilmShelfView;

// The idle sway as the view shows it: a wind angle per card, the cord's hangers following, and
// every card straightened again. Holds no state of its own. Main thread.
class ShelfWindSway {
public:
    explicit ShelfWindSway(FilmShelfView& view) : m_view(view) {}

    // The sway t seconds after it began.
    void apply(double t);
    void reset();

private:
    FilmShelfView& m_view;
};

} // namespace vq::shelf
