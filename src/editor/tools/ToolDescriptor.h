#pragma once

#include "editor/tools/ToolId.h"

#include <QString>

namespace vq::editor {

// What the rest of the program knows of a tool without using it: its toolbar button and titles.
struct ToolDescriptor {
    ToolId id = ToolId::view;
    QString logName;       // how the log names it
    QString toolbarId;     // the button that chooses it; empty when none does
    QString titleKey;      // the button's tooltip (a text table key); empty without a button
    QString nameKey;       // the tool's short name in messages (a text table key)
    QString symbol;        // the button's symbol; empty when the toolbar draws the icon itself
    QString strokeMenuId;  // the menu of its stroke widths; empty: the tool has no stroke scale
    QString strokeMenuSymbol;  // the symbol of that menu's rows
};

} // namespace vq::editor
