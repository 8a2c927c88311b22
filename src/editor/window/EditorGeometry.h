#pragma once

#include "skin/toolbar/ToolbarLayout.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

namespace vq::editor {

// Where an editor window may go on its screen, in the global y-up space.
struct EditorArea {
    QRectF area; // the visible frame less the reserved height at the top
    double usableHeight; // the area's height, at least 240
    double backingScale; // the screen's scale (at least 1), 2 without a screen
};

// The area for a screen's visible frame (none: no screen, the area is 0, 0, 1280 x 800).
EditorArea editorArea(const std::optional<QRectF>& visibleFrame, double backingScale, double reservedHeight);

// The image's size in points as the window first shows it: never enlarged, at most 720 wide
// (0.48 of the area, at least 320) and 0.72 of the usable height less 16 high; whole points.
QSizeF fittedImageSize(const QSize& pixels, const EditorArea& area);

// The window's content size for the fitted image and the toolbar's groups: room for the image
// (at least 120 high), the toolbar's rows and 104 points of the surface's own, within the area.
QSizeF editorContentSize(const QSizeF& fitted, const skin::ToolGroups& groups, const EditorArea& area);

// The window's origin (y-up): centred in the area without an anchor; with one, beside it (right,
// left, below, above, each kept 8 points inside the area), the one moved least and nearest to
// the anchor's centre, the earlier on a tie.
QPointF placeEditorWindow(const QSizeF& size, const QRectF& area, const std::optional<QRectF>& anchor);

// The minimum size the toolbar asks of the window: its one-row width (within the area less 8
// on each side) and the height for its rows, at least 240.
QSizeF toolbarMinimumSize(const skin::ToolGroups& groups, double windowWidth, const QRectF& screenArea);

// The window's frame after a toolbar change (y-up): wider about its centre when the toolbar
// needs more room, back to the width it had when the toolbar lets it go and the user has not
// resized it since, taller when the rows need it. expandedFrom and lastExpanded carry the
// widths between calls.
struct ToolbarFit {
    QRectF frame;
    QSizeF minimumSize;
    std::optional<double> expandedFrom;
    std::optional<double> lastExpanded;
};
ToolbarFit fitWindowToToolbar(const QRectF& frame, const skin::ToolGroups& groups, const QRectF& visibleFrame,
                              std::optional<double> expandedFrom, std::optional<double> lastExpanded);

// The frame and minimum size that keep a window on a screen after a display change (y-up):
// moved back inside the visible frame less 8 points, shrunk only when larger than that, the
// minimum size lowered to fit (never below 240 x 200); whole points.
struct ScreenFit {
    QRectF frame;
    QSizeF minimumSize;
};
ScreenFit keepWindowOnScreen(const QRectF& frame, const QSizeF& minimumSize, const QRectF& visibleFrame);

} // namespace vq::editor
