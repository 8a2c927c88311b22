#pragma once

#include "shelf/views/ShelfMultiAction.h"
#include "shelf/views/TextMeasure.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

namespace vq::shelf {

// The handle's state as the shelf view feeds it; everything the handle shows and hit-tests is
// computed from this and its bounds, never stored.
struct HandleState {
    int count = 0;
    bool expanded = false;
    int comparisonCount = 0;
    bool selectMode = false;
    ShelfMultiAction preferredMultiAction = ShelfMultiAction::stitchVertical;
    double fusedIslandGapWidth = 0; // 0: not fused with the island

    // Expanded with films chosen or select mode on: the handle is the multi-selection bar.
    bool inSelectionState() const { return expanded && (selectMode || comparisonCount >= 1); }
};

enum class HandleZone { grab, stitchVertical, stitchHorizontal, compare, airDrop, exit };

struct HandleZoneLayout {
    QRectF grip;
    std::optional<double> gripDividerX;
    std::array<QRectF, 4> segments; // stitchVertical, stitchHorizontal, compare, airDrop
    double closeDividerX = 0;
    QRectF close;
    bool showsIcons = true;
};

struct HandleSegmentWidths {
    double counter = 0;
    std::array<double, 4> labels{};
    double sum() const { return labels[0] + labels[1] + labels[2] + labels[3]; }
};

inline constexpr double kHandleCollapsedWidth = 76;
inline constexpr double kHandleSelectionBarMinWidth = 160;

// Widths of the counter "已选 {0} 张" and of the four action labels, with or without icons.
HandleSegmentWidths measureHandleSegments(const HandleState& state, bool showsIcons, const TextMeasure& measure);
// The selection bar's zones in a handle of the given bounds; none outside the selection state
// or below 160 pt.
std::optional<HandleZoneLayout> handleZoneLayout(const HandleState& state, const QRectF& bounds,
                                                 const TextMeasure& measure);
std::optional<HandleZone> handleZoneAt(const HandleState& state, const QRectF& bounds, const QPointF& point,
                                       const TextMeasure& measure);
bool handleIsGripAt(const HandleState& state, const QRectF& bounds, const QPointF& point, const TextMeasure& measure);
// The expanded, empty handle shows "截图会挂在这里" beside its counter.
bool handleShowsEmptyLabel(const HandleState& state, double width);
double handlePreferredWidth(const HandleState& state, std::optional<bool> expanded, std::optional<int> count,
                            double maxWidth, const TextMeasure& measure);
// The title (read by accessibility) and the hover hint for a zone (none: outside every zone).
QString handleTitle(const HandleState& state);
QString handleHintText(const HandleState& state, std::optional<HandleZone> zone);

} // namespace vq::shelf
