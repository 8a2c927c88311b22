#pragma once

#include "editor/tools/ToolId.h"

#include <QString>

namespace vq::editor {

// What the rest of the program knows of a tool without using it: its toolbar button and titles.
struct ToolDescriptor {
    ToolId id = ToolId::view;
    QString logName; // how the log names it
    QString toolbarId; // the button that chooses it; empty when none does
    QString titleKey; // the button's tooltip (a text table key); empty without a button
    QString nameKey; // the tool's short name in messages (a text table key)
    QString symbol; // the button's symbol (or a glyph the toolbar draws); empty: none
    QString menuId; // what a right click or long press on the button opens; empty: nothing
    bool strokeScaled = false; // drawn at a stroke scale, chosen in the menu of menuId
    QString strokeMenuSymbol; // the symbol of that menu's rows
    QString accessibleDescriptionKey; // the button's accessible description; empty: none
};

} // namespace vq::editor
