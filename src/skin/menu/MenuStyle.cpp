/*
 * Chooses a menu's style from two flags and uses that style as the key into constant tables of
 * metrics and row heights.
 */
#include "skin/menu/MenuStyle.h"

namespace vq::skin {

MenuStyle menuStyleFor(bool compact, std::optional<bool> modern)
{
    if (compact) {
        return MenuStyle::compact;
    }
    return modern.value_or(true) ? MenuStyle::modern : MenuStyle::classic;
}

const MenuMetrics& menuMetrics(MenuStyle style)
{
    static const MenuMetrics compact{164, 6, 12, 12};
    static const MenuMetrics modern{304, 12, 13, 20};
    static const MenuMetrics classic{288, 8, 13.5, 12};
    switch (style) {
    case MenuStyle::compact:
        return compact;
    case MenuStyle::modern:
        return modern;
    case MenuStyle::classic:
        break;
    }
    return classic;
}

double menuRowHeight(PirkMenuRow::Kind kind, MenuStyle style)
{
    // header, item, caption, separator
    static constexpr double heights[3][4] = {
        {54, 27, 24, 7}, // compact
        {50, 32, 26, 12}, // modern
        {54, 30, 24, 11}, // classic
    };
    // The enum values are the indices, so the table's order must follow both enums: a modern item,
    // style 1 and kind 1, is 32 high.
    return heights[int(style)][int(kind)];
}

} // namespace vq::skin
