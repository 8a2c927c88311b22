/*
 * Turns groups of tool identifiers into geometry, with the button sizes taken from toolButtonSize.
 * layoutToolbar has the groups wrapped into rows, sizes the pill to the widest row, then walks the
 * rows again to place buttons and dividers. wrapToolbarGroups, rowWidth and the placing loop each
 * add up the gaps themselves, so a change to the spacing must reach all three.
 */
#include "skin/toolbar/ToolbarLayout.h"

#include "skin/toolbar/ToolIdentifiers.h"

#include <algorithm>
#include <cmath>

namespace vq::skin {

namespace {

using M = ToolbarMetrics;

double rowWidth(const ToolGroups& row)
{
    double width = 0;
    for (const QStringList& group : row) {
        width += toolbarContentWidth(group);
    }
    // The lower bound keeps an empty row at 0 instead of -16.
    return width + M::groupGap * std::max<qsizetype>(row.size() - 1, 0);
}

} // namespace

double toolbarContentWidth(const QStringList& identifiers)
{
    double width = 0;
    for (const QString& identifier : identifiers) {
        width += toolButtonSize(identifier).width();
    }
    return width + M::buttonGap * std::max<qsizetype>(identifiers.size() - 1, 0);
}

double toolbarPreferredWidth(const ToolGroups& groups)
{
    // An empty group would still add a gap of 16 in rowWidth.
    ToolGroups nonEmpty;
    for (const QStringList& group : groups) {
        if (!group.isEmpty()) {
            nonEmpty.append(group);
        }
    }
    return rowWidth(nonEmpty) + 2 * M::margin;
}

QList<ToolGroups> wrapToolbarGroups(const ToolGroups& groups, double availableWidth)
{
    const double room = std::max(availableWidth - 2 * M::margin, 1.0);
    QList<ToolGroups> rows;
    ToolGroups row;
    double width = 0;
    for (const QStringList& group : groups) {
        if (group.isEmpty()) {
            continue;
        }
        const double groupWidth = toolbarContentWidth(group);
        // A row's first group is taken untested, so an oversized group is placed and no empty row
        // is appended. In a room of 176, groups of 100 and 60 just fit: 100 + 16 + 60.
        if (!row.isEmpty() && width + M::groupGap + groupWidth > room) {
            rows.append(row);
            row.clear();
            width = 0;
        }
        width += row.isEmpty() ? groupWidth : M::groupGap + groupWidth;
        row.append(group);
    }
    if (!row.isEmpty()) {
        rows.append(row);
    }
    return rows;
}

ToolbarLayout layoutToolbar(const ToolGroups& groups, double availableWidth)
{
    const QList<ToolGroups> rows = wrapToolbarGroups(groups, availableWidth);
    double widest = 0;
    for (const ToolGroups& row : rows) {
        widest = std::max(widest, rowWidth(row));
    }
    // No rows count as one, so a toolbar without buttons still gets a pill of 24 x 64.
    const qsizetype n = std::max<qsizetype>(rows.size(), 1);
    ToolbarLayout layout;
    layout.pillSize = QSizeF(widest + 2 * M::margin, 2 * M::margin + M::rowHeight * n + M::rowGap * (n - 1));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const double top = M::margin + (M::rowHeight + M::rowGap) * r;
        double x = std::round((layout.pillSize.width() - rowWidth(rows[r])) / 2);
        for (qsizetype g = 0; g < rows[r].size(); ++g) {
            if (g > 0) {
                // x is still the end of the previous group here. The offset of 10 centres the 20
                // high divider in a 40 high row, so both literals depend on rowHeight.
                layout.separators.append(QRectF(x + M::groupGap / 2, top + 10, 1, 20));
                x += M::groupGap;
            }
            const QStringList& group = rows[r][g];
            for (qsizetype i = 0; i < group.size(); ++i) {
                if (i > 0) {
                    x += M::buttonGap;
                }
                const QSizeF size = toolButtonSize(group[i]);
                layout.buttonFrames.append(QRectF(QPointF(x, top + (M::rowHeight - size.height()) / 2), size));
                x += size.width();
            }
        }
    }
    return layout;
}

} // namespace vq::skin
