#pragma once

#include <QString>

#include <optional>

namespace vq::shelf {

// The multi-item actions, in their stored order; their names are the preference values.
enum class ShelfMultiAction : quint8 { stitchVertical = 0, stitchHorizontal = 1, compare = 2, airDrop = 3 };

inline constexpr ShelfMultiAction kMultiActions[] = {ShelfMultiAction::stitchVertical, ShelfMultiAction::stitchHorizontal,
                                                     ShelfMultiAction::compare, ShelfMultiAction::airDrop};

QString multiActionName(ShelfMultiAction action);
std::optional<ShelfMultiAction> multiActionFromName(const QString& name);
// "竖向拼图", "横向拼图", "同步对比", "隔空投送", localized.
QString multiActionLabel(ShelfMultiAction action);

// The capture button's modes, stored by their raw values.
enum class ShelfCaptureMode : quint8 { region = 0, longShot = 1, record = 2 };

} // namespace vq::shelf
