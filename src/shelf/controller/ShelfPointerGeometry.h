#pragma once

#include "foundation/NotchGeometry.h"

#include <QPointF>
#include <QRectF>

#include <optional>

namespace vq::shelf {

// Where the pointer stands relative to the top of one screen, in the global y-up space. The
// pointer tick asks these to decide whether the pointer asks for the shelf.
struct ShelfPointerGeometry {
    // Thickness of a desktop menu bar at the top; Linux desktops have none (their top panels
    // already shrink the visible frame).
    static constexpr double kStatusBarThickness = 0.0;

    explicit ShelfPointerGeometry(const foundation::NotchGeometry& screen,
                                  double statusBarThickness = kStatusBarThickness);

    double menuBand() const;
    bool inBand(QPointF p) const;
    double centreHalfWidth() const;
    // Not in the band, over the island pill, or too far from the middle.
    bool awayFromCentre(QPointF p) const;
    double usableTop() const;
    // Just under the menu bar, centred: 208 x 30.
    QRectF hotBox() const;
    bool inHotBox(QPointF p) const { return hotBox().contains(p); }
    bool inDropZone(QPointF p) const;
    // Within 140 pt of the visible top: the tick stays at its fast interval there.
    bool nearVisibleTop(QPointF p) const;

    foundation::NotchGeometry geometry;
    double statusBarThickness;
};

// The island's pill a fused handle hangs from; none on screens without a cut-out.
std::optional<QRectF> fusedIslandPillFrame(const foundation::NotchGeometry& geometry);

// The panel frame grown by 18 pt left and right and 12 pt at top and bottom.
bool nearPanel(const QRectF& panelFrame, QPointF p);

} // namespace vq::shelf
