#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace vq::skin {

// What a toolbar button is, decided by its tool identifier alone.
enum class ToolKind {
    icon, // a plain click button with a glyph
    done, // an icon button with a look of its own
    slider, // "wmSize", "wmMargin", "stitchGap", "stitchBorder"
    stepper, // "noteSize": minus, middle, plus
    swatch, // "ink", "wmColor", "stitchColor": a round colour swatch
    letterChip, // "noteColor": a letter in the ink colour on a chip
    maskBlack, // swatch and colour name
    maskMosaic, // a text label
};

ToolKind toolKind(const QString& identifier);
bool isSliderTool(const QString& identifier);

// The button's size in points.
QSizeF toolButtonSize(const QString& identifier);

// The button's title and tooltip, localised; the identifier itself when it has none.
QString toolTooltip(const QString& identifier);
// The untranslated tooltip key, or nullopt for an identifier without one.
std::optional<QString> toolTooltipKey(const QString& identifier);

// Every identifier the toolbars know (those with a tooltip), in the order the toolbars list them;
// the identifiers the added descriptor sources describe come last. The toolbar's own tables
// know its shared buttons; a unit above it describes its own tools (ToolButtonDescriptors).
QStringList knownToolIdentifiers();

// The symbol drawn for an identifier that has no drawing of its own (or the name of a custom
// icon the toolbar draws); empty when none.
QString toolSymbol(const QString& identifier);
// The button's accessible description, localised; empty when none.
QString toolAccessibleDescription(const QString& identifier);

// The menu identifier a right click on a pill button taps, or nullopt when it does nothing.
std::optional<QString> secondaryMenuAction(const QString& identifier);

} // namespace vq::skin
