#pragma once

#include "skin/menu/PirkMenuRow.h"

#include <functional>

namespace vq::shelf {

// What the shelf's two whole-shelf menus (the manage button's and the handle's) are built from.
struct ShelfMenuState {
    int images = 0; // image records
    int records = 0; // all records
    int selected = 0; // images chosen for comparison
    bool selectMode = false;
    bool canUndo = false;
    QString screenshotFolder;
};

// The operations behind the rows. A row whose operation is missing is shown disabled.
struct ShelfMenuActions {
    std::function<void()> undoDiscard;
    std::function<void()> enterSelectMode;
    std::function<void()> stitchVertical;
    std::function<void()> stitchHorizontal;
    std::function<void()> compare;
    std::function<void()> airDrop;
    std::function<void()> clearSelection;
    std::function<void()> saveAll;
    std::function<void()> discardAll;
    std::function<void()> copyAll;
};

skin::PirkMenuRows manageMenuRows(const ShelfMenuState& state, const ShelfMenuActions& actions);
skin::PirkMenuRows handleMenuRows(const ShelfMenuState& state, const ShelfMenuActions& actions);

} // namespace vq::shelf
