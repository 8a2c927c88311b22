/*
 * Builds the rows of the editor's pop-up menus from plain state and callbacks. The two mask menus
 * share a helper for their preset rows, and the four colour menus end in the same kind of custom
 * row. A tick is worked out once, while the rows are built, so rows made before a change go on
 * showing the old choice and have to be built again. The lambdas capture callbacks and values by
 * copy, because they run after the builder has returned.
 */
#include "editor/window/EditorMenus.h"

#include "annotations/NoteFontSize.h"
#include "annotations/NotePresets.h"
#include "editor/tools/InkPalette.h"
#include "editor/tools/StrokeWidths.h"
#include "editor/tools/ToolRegistry.h"
#include "foundation/HexColor.h"
#include "foundation/Localized.h"

#include <cmath>

namespace vq::editor {

namespace {

// The caller works out checked, since each colour menu has its own test for when a colour counts
// as custom.
skin::PirkMenuRow customColourRow(bool checked, const std::function<void()>& action)
{
    skin::PirkMenuRow row =
        skin::PirkMenuRow::choice(foundation::localized(QStringLiteral("自定义颜色…")), checked, action);
    row.symbol = QStringLiteral("eyedropper");
    return row;
}

// Uses the same == as maskPresetRow, so a colour that ticks a preset row cannot also tick the
// custom row.
bool isPreset(const foundation::MaskColor& colour)
{
    for (const foundation::MaskColorPreset& preset : foundation::maskColorPresets()) {
        if (preset.color == colour) {
            return true;
        }
    }
    return false;
}

skin::PirkMenuRow maskPresetRow(const QString& title, const foundation::MaskColorPreset& preset,
                                const foundation::MaskColor& current, bool mosaic,
                                const std::function<void(foundation::MaskColor)>& choose)
{
    // Copied out of the preset so that the lambda owns its colour and does not depend on the
    // preset list.
    const foundation::MaskColor colour = preset.color;
    // With mosaic on, no colour row is ticked even if it equals the current colour, because the
    // mask is then not drawn in the solid style.
    return skin::PirkMenuRow::colourChoice(title, colour.color(), !mosaic && colour == current,
                                           [choose, colour] { choose(colour); });
}

} // namespace

skin::PirkMenuRows maskColorMenuRows(const foundation::MaskColor& current, bool mosaic,
                                     const std::function<void(foundation::MaskColor)>& choose,
                                     const std::function<void()>& custom)
{
    skin::PirkMenuRows rows;
    for (const foundation::MaskColorPreset& preset : foundation::maskColorPresets()) {
        rows.append(maskPresetRow(preset.menuTitle, preset, current, mosaic, choose));
    }
    rows.append(skin::PirkMenuRow::separator());
    // Ticked for a solid colour outside the presets. With mosaic on, this menu shows no tick at
    // all.
    rows.append(customColourRow(!mosaic && !isPreset(current), custom));
    return rows;
}

skin::PirkMenuRows maskStyleMenuRows(const foundation::MaskColor& current, bool mosaic,
                                     const std::function<void(foundation::MaskColor)>& choose,
                                     const std::function<void()>& chooseMosaic, const std::function<void()>& custom)
{
    const auto& presets = foundation::maskColorPresets();
    skin::PirkMenuRows rows;
    // The first preset goes to the top under a fixed title that calls it black, so the preset list
    // must not be empty and must keep black first.
    rows.append(
        maskPresetRow(foundation::localized(QStringLiteral("黑色遮盖")), presets.first(), current, mosaic, choose));
    // Ticked by mosaic alone, the same flag that clears the colour rows, so the pixel row and a
    // colour row are not ticked together.
    skin::PirkMenuRow pixels =
        skin::PirkMenuRow::choice(foundation::localized(QStringLiteral("像素马赛克")), mosaic, chooseMosaic);
    pixels.symbol = QStringLiteral("square.grid.3x3.fill");
    rows.append(pixels);
    rows.append(skin::PirkMenuRow::separator());
    // Starts at 1 because preset 0 already has its row above the separator.
    for (qsizetype i = 1; i < presets.size(); ++i) {
        rows.append(maskPresetRow(foundation::localized(QStringLiteral("{0}遮盖"), {presets[i].menuTitle}), presets[i],
                                  current, mosaic, choose));
    }
    rows.append(customColourRow(!mosaic && !isPreset(current), custom));
    return rows;
}

skin::PirkMenuRows inkColorMenuRows(qsizetype inkIndex, bool customInk, const std::function<void(qsizetype)>& choose,
                                    const std::function<void()>& custom)
{
    skin::PirkMenuRows rows;
    const auto& palette = inkPalette();
    for (qsizetype i = 0; i < palette.size(); ++i) {
        // A custom ink overrides the index: with customInk true and inkIndex 2, row 2 stays
        // unticked and the custom row takes the tick. The row hands back its index, not its
        // colour, so choose has to read it against the same palette.
        rows.append(skin::PirkMenuRow::colourChoice(palette[i].name, palette[i].colour, !customInk && i == inkIndex,
                                                    [choose, i] { choose(i); }));
    }
    rows.append(skin::PirkMenuRow::separator());
    rows.append(customColourRow(customInk, custom));
    return rows;
}

skin::PirkMenuRows strokeMenuRows(ToolId tool, double scale, const std::function<void(double)>& choose)
{
    // Read once before the loop, since the symbol depends on the tool and not on the width.
    const QString symbol = toolDescriptor(tool).strokeMenuSymbol;
    skin::PirkMenuRows rows;
    for (const foundation::StrokePreset& preset : strokeWidthPresets()) {
        const double width = preset.widthScale;
        // The scales are doubles, so a match means a difference under 0.01: a scale of 1.005 would
        // tick a preset of 1.0, and 1.02 would not.
        skin::PirkMenuRow row =
            skin::PirkMenuRow::choice(preset.label, std::abs(scale - width) < 0.01, [choose, width] { choose(width); });
        row.symbol = symbol;
        rows.append(row);
    }
    return rows;
}

QStringList noteSizeMenuTitles(const QSize& pixels)
{
    QStringList titles;
    for (const annotations::NoteFontSizePreset& preset : annotations::noteFontSizePresets()) {
        // The size follows from the image, so one preset can show different pixels on two images.
        // It is rounded for the title only; the menu row passes on the scale.
        const double size = annotations::noteFontSize(pixels.width(), pixels.height(), preset.scale);
        titles << foundation::localized(QStringLiteral("{0} · {1}px"),
                                        {preset.title(), QString::number(std::lround(size))});
    }
    return titles;
}

skin::PirkMenuRows noteSizeMenuRows(const QSize& pixels, double currentScale, const std::function<void(double)>& choose)
{
    // Titles and rows are paired by index, so noteSizeMenuTitles must walk the same presets in the
    // same order and skip none.
    const QStringList titles = noteSizeMenuTitles(pixels);
    skin::PirkMenuRows rows;
    const auto& presets = annotations::noteFontSizePresets();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const double scale = presets[i].scale;
        // The tolerance is wider than for strokes: a scale of 1.03 would still tick a preset of
        // 1.0, and 1.05 would not.
        rows.append(skin::PirkMenuRow::choice(titles[i], std::abs(currentScale - scale) < 0.04,
                                              [choose, scale] { choose(scale); }));
    }
    return rows;
}

skin::PirkMenuRows noteColorMenuRows(const QColor& current, const std::function<void(QColor)>& choose,
                                     const std::function<void()>& custom)
{
    // Presets are matched by their hex text, so the current colour is turned into hex once, before
    // the loop.
    const QString hex = foundation::hexRGBString(current);
    skin::PirkMenuRows rows;
    bool matched = false;
    for (const annotations::NoteTextColorPreset& preset : annotations::noteTextColorPresets()) {
        const bool checked = preset.hex.compare(hex, Qt::CaseInsensitive) == 0;
        // Keeps a match from an earlier row, so that the custom row below is ticked exactly when
        // no preset was.
        matched = matched || checked;
        const QColor colour = preset.colour;
        rows.append(
            skin::PirkMenuRow::colourChoice(preset.title(), colour, checked, [choose, colour] { choose(colour); }));
    }
    rows.append(skin::PirkMenuRow::separator());
    rows.append(customColourRow(!matched, custom));
    return rows;
}

skin::PirkMenuRows optionsMenuRows(const std::function<void(int)>& copyCard,
                                   const std::function<void()>& restoreOriginal, const std::function<void()>& saveAs)
{
    // The card rows differ in the number they pass to copyCard: 0 for the light card, 1 for the
    // dark one.
    return {
        skin::PirkMenuRow::command(foundation::localized(QStringLiteral("浅色卡片")), [copyCard] { copyCard(0); }),
        skin::PirkMenuRow::command(foundation::localized(QStringLiteral("深色卡片")), [copyCard] { copyCard(1); }),
        skin::PirkMenuRow::command(foundation::localized(QStringLiteral("恢复原图")), restoreOriginal),
        skin::PirkMenuRow::command(foundation::localized(QStringLiteral("另存为…")), saveAs),
    };
}

} // namespace vq::editor
