#pragma once

#include "skin/menu/PirkMenuRow.h"

#include <optional>

namespace vq::skin {

// Context menus are compact; the status menu and its submenus are modern; submenus opened from
// compact menus are classic. The style fixes widths, row heights, fonts and colours.
enum class MenuStyle { compact, modern, classic };

// modern absent counts as true; a compact menu is never modern.
MenuStyle menuStyleFor(bool compact, std::optional<bool> modern);

struct MenuMetrics {
    double baseWidth;
    double margin; // above the first row and below the last
    double titlePoints; // title font size, measuring and drawing
    double cornerRadius; // of the menu's rounded shape
};
const MenuMetrics& menuMetrics(MenuStyle style);

// The height of a row of that kind in that style.
double menuRowHeight(PirkMenuRow::Kind kind, MenuStyle style);

inline constexpr double kMenuMaxWidth = 440;
// The font size of details and of measured detail texts.
inline constexpr double kMenuDetailPoints = 12;

} // namespace vq::skin
