#pragma once

#include "foundation/NotchGeometry.h"

#include <QRectF>

#include <optional>

namespace vq::shelf {

class FilmShelfView;

inline constexpr int kShelfLevel = 3;
inline constexpr int kShelfFusedLevel = 26;

// Where the panel goes on a screen, in the global y-up space, and the level it sits at.
struct ShelfPlacement {
    QRectF frame;
    int level = kShelfLevel;
};

// The panel's frame on a screen: at the top centre of the work area, 3 pt below its top; on a
// screen with a notch, fused with it (top edge at the notch's top, the header around the notch).
// Tells the view about the fusion first, since its sizes depend on it.
ShelfPlacement computeShelfPlacement(const foundation::NotchGeometry& screen, FilmShelfView& view, int recordCount);

// Where a card would hang on a panel of the given frame (y-up) when the panel is hidden.
std::optional<QRectF> estimatedCardScreenFrame(const QRectF& panelFrame, int cardIndex, int cardCount,
                                               double fittedThumbnailHeight);
// The card width used by that estimate.
double estimatedCardWidth(double panelWidth, int cardCount);

} // namespace vq::shelf
