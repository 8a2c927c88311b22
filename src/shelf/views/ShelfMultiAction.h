#pragma once

#include "foundation/CaptureMode.h"

#include <QString>

#include <optional>

namespace vq::shelf {

// The multi-item actions, in their stored order; their names are the preference values.
enum class ShelfMultiAction : quint8 { stitchVertical = 0, stitchHorizontal = 1, compare = 2, airDrop = 3 };

inline constexpr ShelfMultiAction kMultiActions[] = {ShelfMultiAction::stitchVertical,
                                                     ShelfMultiAction::stitchHorizontal, ShelfMultiAction::compare,
                                                     ShelfMultiAction::airDrop};

QString multiActionName(ShelfMultiAction action);
std::optional<ShelfMultiAction> multiActionFromName(const QString& name);
// "竖向拼图", "横向拼图", "同步对比", "隔空投送", localized.
QString multiActionLabel(ShelfMultiAction action);

// The capture button's modes: region, longShot and recordRegion of the capture kinds (stored by
// name); any other kind counts as region there.
using ShelfCaptureMode = foundation::CaptureMode;

} // namespace vq::shelf
