#pragma once

#include "skin/menu/MenuLayout.h"
#include "skin/menu/MenuStyle.h"

#include <QImage>
#include <QSizeF>

namespace vq::skin {

// Everything a row's picture depends on.
struct MenuRowLook {
    PirkMenuRow row;
    MenuStyle style = MenuStyle::classic;
    bool light = true;
    bool enabled = true;
    bool hasEditableShortcut = false;
    // How much wider than the narrowest its inline shortcut field is now.
    double fieldGrowth = 0;
};

// Only compact menus have destructive ("trash") rows.
bool isDestructiveRow(const MenuRowLook& look);

// Renders the row at size points and scale pixels per point, highlighted or not. A null image
// when the bitmap cannot be made (the row then shows nothing until it is rendered again).
QImage renderMenuRowImage(const MenuRowLook& look, bool hot, QSizeF size, double scale);

} // namespace vq::skin
