/*
 * Computes a menu's width, row heights and the frames of what stands in its rows and header from
 * row data, a style and a text measuring function, keeping no state between calls. Width starts
 * from the field growths and each row's need; height starts from the row scale, which must be
 * passed alike to the height, row tops, cards and switch frames or they no longer line up. The
 * widths reserved while sizing the menu and those taken while laying out a row are separate sets
 * of constants that have to be changed together.
 */
#include "skin/menu/MenuLayout.h"

#include "foundation/Localized.h"
#include "skin/Fonts.h"
#include "skin/StyledText.h"

#include <QFontMetricsF>

#include <cmath>

namespace vq::skin {

namespace {

const QString kSubmenuMark = QStringLiteral("›");

// The 20 points a decoration adds to a compact row's insets (48 against 28) are the 20 by which
// menuRowLayout moves its title right (32 against 12).
bool hasLeftDecoration(const PirkMenuRow& row)
{
    return !row.symbol.isEmpty() || row.swatch.has_value();
}

// The first matching case wins, so an editable shortcut hides the detail from the measurement. The
// room here plus the insets of menuRowWidthNeed has to cover what menuRowLayout takes: a modern
// shortcut row without a switch reserves 122 + 70 = 192 and uses 48 + 110 + 12 + 18 = 188.
double accessoryWidth(const PirkMenuRow& row, const MenuTextMeasure& measure, double fieldGrowth)
{
    if (row.shortcutAction) {
        return (row.isToggle() ? 168 : 122) + fieldGrowth;
    }
    if (row.isToggle()) {
        return 60;
    }
    if (row.detail.isEmpty()) {
        return row.checked ? 24 : 0;
    }
    // The mark is a single narrow glyph; the general case below would give it at least 36 + 22 =
    // 58.
    if (row.detail == kSubmenuMark) {
        return 28;
    }
    // Held between 36 and 168 like the detail in menuRowLayout, plus 22 for spacing: a text 20
    // wide takes 58, one 200 wide takes 190.
    const double width = std::ceil(measure(row.detail, kMenuDetailPoints));
    return (width < 36 ? 36 : std::min(width, 168.0)) + 22;
}

} // namespace

// A field 100 wide has grown by 14 in a plain row and by 26 beside a switch; one below its minimum
// counts as no growth.
double menuFieldGrowth(const PirkMenuRow& row, double fieldWidth)
{
    return std::max(0.0, fieldWidth - (row.isToggle() ? kMenuFieldWidthBesideSwitch : kMenuFieldWidth));
}

double menuTextWidth(const QString& text, double points)
{
    return typographicWidth(StyledText(text, interfaceFont(points), Qt::black));
}

double menuRowWidthNeed(const PirkMenuRow& row, MenuStyle style, const MenuTextMeasure& measure, double fieldGrowth)
{
    double insets = 70;
    if (style == MenuStyle::compact) {
        insets = hasLeftDecoration(row) ? 48 : 28;
    }
    const double title = row.title.isEmpty() ? 0 : measure(row.title, menuMetrics(style).titlePoints);
    return std::ceil(title + accessoryWidth(row, measure, fieldGrowth) + insets);
}

bool menuMeasuresRows(MenuStyle style)
{
    return style == MenuStyle::compact || foundation::preferredLocalization() != QStringLiteral("zh-Hans");
}

double menuWidth(const PirkMenuRows& rows, MenuStyle style, bool measureRows, const MenuTextMeasure& measure,
                 const MenuFieldGrowths& growths)
{
    // Rows without a shortcut action, or with one not listed in growths, add nothing.
    const auto growthOf = [&growths](const PirkMenuRow& row) {
        return row.shortcutAction ? growths.value(*row.shortcutAction, 0.0) : 0.0;
    };
    double width = menuMetrics(style).baseWidth;
    if (!measureRows) {
        // Titles keep the room the base width gives them; a wider field adds its growth.
        double extra = 0;
        for (const PirkMenuRow& row : rows) {
            extra = std::max(extra, growthOf(row));
        }
        return std::min(std::ceil(width + extra), kMenuMaxWidth);
    }
    for (const PirkMenuRow& row : rows) {
        width = std::max(width, menuRowWidthNeed(row, style, measure, growthOf(row)));
    }
    return std::min(width, kMenuMaxWidth);
}

// The one place where the row scale is applied. Headers and separators ignore it, a scale of 1 or
// more leaves heights unrounded, and a scale below kMenuMinRowScale is raised to it.
double menuScaledRowHeight(PirkMenuRow::Kind kind, MenuStyle style, double rowScale)
{
    const double height = menuRowHeight(kind, style);
    const bool scales = kind == PirkMenuRow::Kind::item || kind == PirkMenuRow::Kind::caption;
    // Whole points: the row buttons are widgets, and rows must not drift apart by rounding.
    return scales && rowScale < 1 ? std::round(height * std::max(rowScale, kMenuMinRowScale)) : height;
}

double menuRowScaleToFit(const PirkMenuRows& rows, MenuStyle style, double availableHeight)
{
    const double needed = menuHeight(rows, style);
    if (needed <= availableHeight) {
        return 1;
    }
    double scaling = 0;
    for (const PirkMenuRow& row : rows) {
        if (row.kind == PirkMenuRow::Kind::item || row.kind == PirkMenuRow::Kind::caption) {
            scaling += menuRowHeight(row.kind, style);
        }
    }
    // Nothing can shrink, and the division below would be by zero.
    if (scaling <= 0) {
        return 1;
    }
    // Rounding each row may give back a little: step down until the whole menu fits.
    double scale = std::max(kMenuMinRowScale, 1 - (needed - availableHeight) / scaling);
    while (scale > kMenuMinRowScale && std::ceil(menuHeight(rows, style, scale)) > availableHeight) {
        scale = std::max(kMenuMinRowScale, scale - 0.01);
    }
    return scale;
}

double menuHeight(const PirkMenuRows& rows, MenuStyle style, double rowScale)
{
    double height = 2 * menuMetrics(style).margin;
    for (const PirkMenuRow& row : rows) {
        height += menuScaledRowHeight(row.kind, style, rowScale);
    }
    return height;
}

// Adds up the same scaled heights as menuHeight, so the last top plus its row's height and the
// margin equals the menu's height.
QList<double> menuRowTops(const PirkMenuRows& rows, MenuStyle style, double rowScale)
{
    QList<double> tops;
    double y = menuMetrics(style).margin;
    for (const PirkMenuRow& row : rows) {
        tops.append(y);
        y += menuScaledRowHeight(row.kind, style, rowScale);
    }
    return tops;
}

QList<QRectF> menuItemGroupRects(const PirkMenuRows& rows, double viewWidth, double rowScale)
{
    QList<QRectF> cards;
    double y = menuMetrics(MenuStyle::modern).margin;
    double runStart = -1; // top of the current run of items; -1 outside a run
    // Called while y is still the bottom of the run, before the next row is added. The card
    // reaches 1 point beyond the run at both ends: items from 60 to 120 give a card from 59 to
    // 121. Outside a run it does nothing, so consecutive separators make no empty cards.
    auto close = [&] {
        if (runStart >= 0) {
            cards.append(QRectF(10, runStart - 1, viewWidth - 20, y - runStart + 2));
            runStart = -1;
        }
    };
    for (const PirkMenuRow& row : rows) {
        if (row.kind == PirkMenuRow::Kind::item) {
            if (runStart < 0) {
                runStart = y;
            }
        } else {
            close();
        }
        y += menuScaledRowHeight(row.kind, MenuStyle::modern, rowScale);
    }
    // A run that reaches the last row has no following row to close it.
    close();
    return cards;
}

MenuRowLayout menuRowLayout(const PirkMenuRow& row, MenuStyle style, bool hasEditableShortcut, QSizeF size,
                            const MenuTextMeasure& measure, double fieldGrowth)
{
    const double W = size.width();
    const double H = size.height();
    double left = 42;
    if (style == MenuStyle::compact) {
        left = hasLeftDecoration(row) ? 32 : 12;
    } else if (style == MenuStyle::modern) {
        left = 48;
    }
    double detail = 0;
    if (!row.detail.isEmpty()) {
        detail = std::clamp(std::ceil(measure(row.detail, kMenuDetailPoints)), 36.0, 168.0);
    }
    if (hasEditableShortcut) {
        detail = (row.isToggle() ? 148 : 110) + fieldGrowth;
    } else if (row.isToggle()) {
        // A switch takes 46 points at the right of the detail column, which are cut from the
        // detail rect again below: a detail 50 wide reserves 96 and is drawn in 50.
        detail = detail > 0 ? detail + 46 : 48;
    }
    double right = row.checked ? 36 : 18;
    if (style == MenuStyle::compact) {
        right = row.checked ? 28 : 12;
    }
    const double y = (H - 18) / 2;
    MenuRowLayout layout;
    // The title gets what is left, with a gap of 12 before a detail, and keeps at least 1 point so
    // the rect never turns negative in a narrow row.
    layout.title = QRectF(left, y, std::max(1.0, W - right - left - detail - (detail > 0 ? 12 : 0)), 18);
    layout.detail = QRectF(W - right - detail, y, std::max(0.0, detail - (row.isToggle() ? 46 : 0)), 18);
    return layout;
}

QRectF menuSwitchFrame(double viewWidth, double rowTop, MenuStyle style, double rowScale)
{
    const double rowHeight = menuScaledRowHeight(PirkMenuRow::Kind::item, style, rowScale);
    return QRectF(viewWidth - 56, rowTop + (rowHeight - 22) / 2, 38, 22);
}

// Right edges are fixed and growth moves the left edges, the reset button moving along with the
// field. Beside a switch the field ends 64 points from the row's right edge, 8 clear of the switch
// that menuSwitchFrame starts at 56.
MenuShortcutFrames menuShortcutFrames(const QRectF& rowFrame, bool withSwitch, double fieldGrowth)
{
    const double y = rowFrame.top() + (rowFrame.height() - 24) / 2;
    MenuShortcutFrames frames;
    if (withSwitch) {
        const double width = kMenuFieldWidthBesideSwitch + fieldGrowth;
        frames.field = QRectF(rowFrame.right() - 64 - width, y, width, 24);
        frames.reset = QRectF(frames.field.left() - 22, y, 20, 24);
    } else {
        const double width = kMenuFieldWidth + fieldGrowth;
        frames.field = QRectF(rowFrame.right() - 18 - width, y, width, 24);
        frames.reset = QRectF(frames.field.left() - 24, y, 20, 24);
    }
    return frames;
}

double menuRecentButtonWidth(const MenuTextMeasure& measure)
{
    return std::max(72.0, std::ceil(measure(foundation::localized(QStringLiteral("继续编辑")), 9.5) + 12));
}

QRectF menuRecentButtonFrame(double viewWidth, double headerTop, double buttonWidth)
{
    return QRectF(viewWidth - buttonWidth - 16, headerTop, buttonWidth, 48);
}

// The text starts at 72 and stops 8 points before rightLimit: a limit of 260 gives a width of 180,
// ending at 252. Below a limit of 216 the minimum width of 136 takes over and the line may pass
// the limit.
QRectF menuHeaderStatusFrame(double headerTop, double rightLimit)
{
    return QRectF(72, headerTop + 29, std::max(136.0, rightLimit - 80), 16);
}

// A shown hint takes precedence over the recent button and gets the full line.
double menuHeaderLineWidth(double viewWidth, bool hintShown, std::optional<double> recentButtonMinX)
{
    if (hintShown) {
        return viewWidth - 90;
    }
    if (recentButtonMinX) {
        return std::max(1.0, *recentButtonMinX - 80);
    }
    return std::max(1.0, viewWidth - 96);
}

double menuHintPoints(const QString& text, double width, double height)
{
    for (const double points : {10.5, 10.0, 9.5, 9.0}) {
        // The 1000 point height leaves the wrapped text free to show its real height. The width is
        // checked too, because a single long word cannot wrap and sticks out sideways.
        const QRectF needed = QFontMetricsF(interfaceFont(points))
                                  .boundingRect(QRectF(0, 0, width, 1000), Qt::AlignLeft | Qt::TextWordWrap, text);
        if (needed.height() <= height && needed.width() <= width) {
            return points;
        }
    }
    return 9.0;
}

} // namespace vq::skin
