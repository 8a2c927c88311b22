#pragma once

#include "shelf/views/HandleModel.h"

#include <QSizeF>

#include <optional>

class QPainter;

namespace vq::shelf {

// What the handle shows, from its state and bounds.
struct HandleLook {
    HandleState state;
    bool dark = false;
    bool active = false; // hot or pressed
    double accentAlpha = 0;
    bool showsEmptyLabel = false;
    std::optional<HandleZoneLayout> zones; // the selection bar's zones, when it shows
    std::optional<HandleZone> hoveredZone;
    std::optional<HandleZone> pressedZone;
};

// The standard pill (light or dark) with the counter "n / 10" and its chevron, the fused pill
// around the island gap, the empty-shelf label, the accent ring, or the selection bar.
void drawHandle(QPainter& painter, const HandleLook& look, const QSizeF& size);

// The selection bar in the pill: grip with "已选 {0} 张", four action segments and the close
// button, separated by thin dividers.
void drawSelectionBar(QPainter& painter, const HandleLook& look, const HandleZoneLayout& zones, bool dark,
                      const QSizeF& size);

// The accent's brightness elapsed seconds after a pulse (linear 0.95 → 0 over 0.68 s), and the
// swell's scale (1 → 1.055 → 1 over 0.26 s, eased out).
double accentAlphaAt(double elapsed);
double handleSwellAt(double elapsed);
inline constexpr double kAccentDuration = 0.68;
inline constexpr double kSwellDuration = 0.26;

} // namespace vq::shelf
