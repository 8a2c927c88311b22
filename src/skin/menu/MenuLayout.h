#pragma once

#include "skin/menu/MenuStyle.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace vq {

// The menu's geometry as plain functions, in the view's coordinates (top-left origin).

// The width of the inline shortcut fields: at least 86 points (74 beside a switch), wider when
// the combinations they may show need it. Rows reserve room for them at this width.
struct MenuShortcutFieldWidths {
    double plain = 86;
    double besideSwitch = 74;
    // How much wider than the narrowest field the field of a row is.
    double extra(bool withSwitch) const { return withSwitch ? besideSwitch - 74 : plain - 86; }
};

// The advance width of a text in the interface font of that size (regular weight).
using MenuTextMeasure = std::function<double(const QString& text, double points)>;
double menuTextWidth(const QString& text, double points);

// The width a row asks for: title, accessory and insets, rounded up.
double menuRowWidthNeed(const PirkMenuRow& row, MenuStyle style, const MenuTextMeasure& measure = menuTextWidth,
                        const MenuShortcutFieldWidths& fields = {});

// The menu's width. Non-compact menus in Simplified Chinese keep their base width (long texts are
// truncated), widened by what wider shortcut fields take; every other menu grows with its widest
// row, up to kMenuMaxWidth.
double menuWidth(const PirkMenuRows& rows, MenuStyle style, bool measureRows,
                 const MenuTextMeasure& measure = menuTextWidth, const MenuShortcutFieldWidths& fields = {});
// Whether menuWidth measures the rows in the current interface language.
bool menuMeasuresRows(MenuStyle style);

double menuHeight(const PirkMenuRows& rows, MenuStyle style);
// The top of each row.
QList<double> menuRowTops(const PirkMenuRows& rows, MenuStyle style);

// The cards behind each run of item rows (modern style).
QList<QRectF> menuItemGroupRects(const PirkMenuRows& rows, double viewWidth);

// Where a row button draws its title and detail.
struct MenuRowLayout {
    QRectF title;
    QRectF detail;
};
MenuRowLayout menuRowLayout(const PirkMenuRow& row, MenuStyle style, bool hasEditableShortcut, QSizeF size,
                            const MenuTextMeasure& measure = menuTextWidth, const MenuShortcutFieldWidths& fields = {});

// The switch of a toggle row.
QRectF menuSwitchFrame(double viewWidth, double rowTop, MenuStyle style);

// The inline shortcut field and its reset button in a row with frame rowFrame.
struct MenuShortcutFrames {
    QRectF field;
    QRectF reset;
};
MenuShortcutFrames menuShortcutFrames(const QRectF& rowFrame, bool withSwitch, const MenuShortcutFieldWidths& fields = {});

// The header's recent-capture button and status line (modern style).
double menuRecentButtonWidth(const MenuTextMeasure& measure = menuTextWidth);
QRectF menuRecentButtonFrame(double viewWidth, double headerTop, double buttonWidth);
QRectF menuHeaderStatusFrame(double headerTop, double rightLimit);
// The width of the modern header's second line.
double menuHeaderLineWidth(double viewWidth, bool hintShown, std::optional<double> recentButtonMinX);

} // namespace vq
