#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace vq::skin {

// A toolbar described as groups of tool identifiers; neighbouring groups are parted by a divider.
using ToolGroups = QList<QStringList>;

struct ToolbarMetrics {
    static constexpr double buttonGap = 4; // between the buttons of a group
    static constexpr double groupGap = 16; // between groups, a divider in its middle
    static constexpr double margin = 12; // inside the pill, on every side
    static constexpr double rowHeight = 40;
    static constexpr double rowGap = 8;
};

// The width of a group's buttons side by side: their widths plus 4 between neighbours.
double toolbarContentWidth(const QStringList& identifiers);
// The width of the pill with every non-empty group on one row.
double toolbarPreferredWidth(const ToolGroups& groups);
// Rows of whole groups, in order, each as wide as the room allows; a group wider than the room
// gets a row of its own. Empty groups are dropped.
QList<ToolGroups> wrapToolbarGroups(const ToolGroups& groups, double availableWidth);

// Where everything of a pill goes for an available width.
struct ToolbarLayout {
    QSizeF pillSize;
    QList<QRectF> buttonFrames; // one per identifier, in the order of the groups
    QList<QRectF> separators; // the dividers, 1 x 20
};

ToolbarLayout layoutToolbar(const ToolGroups& groups, double availableWidth);

} // namespace vq::skin
