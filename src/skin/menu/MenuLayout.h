#pragma once

#include "skin/menu/MenuStyle.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace vq::skin {

// The menu's geometry as plain functions, in the view's coordinates (top-left origin).

// An inline shortcut field is at least 86 points wide (74 beside a switch) and grows leftwards
// when the combination it shows (or its recording prompt) needs more; its row's title gives up
// what the field takes beyond the narrowest width, its growth.
constexpr double kMenuFieldWidth = 86;
constexpr double kMenuFieldWidthBesideSwitch = 74;
double menuFieldGrowth(const PirkMenuRow& row, double fieldWidth);
// Each row's field growth by its shortcut action; rows not listed have the narrowest field.
using MenuFieldGrowths = QHash<int, double>;

// The advance width of a text in the interface font of that size (regular weight).
using MenuTextMeasure = std::function<double(const QString& text, double points)>;
double menuTextWidth(const QString& text, double points);

// The width a row asks for: title, accessory and insets, rounded up.
double menuRowWidthNeed(const PirkMenuRow& row, MenuStyle style, const MenuTextMeasure& measure = menuTextWidth,
                        double fieldGrowth = 0);

// The menu's width. Non-compact menus in Simplified Chinese keep their base width (long texts are
// truncated), widened by the growth of the widest field; every other menu grows with its widest
// row, up to kMenuMaxWidth.
double menuWidth(const PirkMenuRows& rows, MenuStyle style, bool measureRows,
                 const MenuTextMeasure& measure = menuTextWidth, const MenuFieldGrowths& growths = {});
// Whether menuWidth measures the rows in the current interface language.
bool menuMeasuresRows(MenuStyle style);

// A menu taller than the screen's free area draws its item and caption rows lower, by a row
// scale down to kMenuMinRowScale, before it has to scroll; the header and separators keep theirs.
inline constexpr double kMenuMinRowScale = 0.8;
double menuScaledRowHeight(PirkMenuRow::Kind kind, MenuStyle style, double rowScale);
// The row scale at which the rows fit availableHeight: 1 when they fit as they are.
double menuRowScaleToFit(const PirkMenuRows& rows, MenuStyle style, double availableHeight);

double menuHeight(const PirkMenuRows& rows, MenuStyle style, double rowScale = 1);
// The top of each row.
QList<double> menuRowTops(const PirkMenuRows& rows, MenuStyle style, double rowScale = 1);

// The cards behind each run of item rows (modern style).
QList<QRectF> menuItemGroupRects(const PirkMenuRows& rows, double viewWidth, double rowScale = 1);

// Where a row button draws its title and detail.
struct MenuRowLayout {
    QRectF title;
    QRectF detail;
};
MenuRowLayout menuRowLayout(const PirkMenuRow& row, MenuStyle style, bool hasEditableShortcut, QSizeF size,
                            const MenuTextMeasure& measure = menuTextWidth, double fieldGrowth = 0);

// The switch of a toggle row.
QRectF menuSwitchFrame(double viewWidth, double rowTop, MenuStyle style, double rowScale = 1);

// The inline shortcut field and its reset button in a row with frame rowFrame.
struct MenuShortcutFrames {
    QRectF field;
    QRectF reset;
};
MenuShortcutFrames menuShortcutFrames(const QRectF& rowFrame, bool withSwitch, double fieldGrowth = 0);

// The header's recent-capture button and status line (modern style).
double menuRecentButtonWidth(const MenuTextMeasure& measure = menuTextWidth);
QRectF menuRecentButtonFrame(double viewWidth, double headerTop, double buttonWidth);
QRectF menuHeaderStatusFrame(double headerTop, double rightLimit);
// The width of the modern header's second line.
double menuHeaderLineWidth(double viewWidth, bool hintShown, std::optional<double> recentButtonMinX);
// The size (points) at which a shortcut hint wrapped to width fits height: 10.5 when it can,
// smaller down to 9, then 9 however tall it is.
double menuHintPoints(const QString& text, double width, double height);

} // namespace vq::skin
