#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace vq::comparison {

// The window's opening size on a screen's visible frame: (min(W - 32, 1120), min(H - 48, 780)).
QSizeF comparisonWindowSize(const QRectF& visible);
// Its smallest size there: (min(max(W - 32, 320), 640), min(max(H - 48, 260), 420)).
QSizeF comparisonMinimumSize(const QRectF& visible);

// The window kept on its screen after a display change: inside the visible frame less 8 points
// on every side, no smaller than its minimum where that fits, rounded to whole points.
struct OnScreenFrame {
    QRectF frame;
    QSizeF minimumSize;
    bool sizeChanged = false; // by more than half a point
};
OnScreenFrame keepComparisonOnScreen(const QRectF& frame, const QRectF& visible);

// Where the surface's parts go for a surface of bounds with paneCount panes (2 to 4). The
// measured widths come from the widgets; the rest is fixed.
struct ComparisonLayoutInput {
    QSizeF bounds;
    int paneCount = 2;
    QSizeF pillSize;
    double fitButtonWidth = 40;
    double syncFittingWidth = 80;
    double closeTitleWidth = 60;
    double hintWidth = 120;
};
struct ComparisonLayout {
    QRectF zoom;
    QRectF sync;
    QRectF close;
    QRectF hint;
    bool hintVisible = true;
    QRectF pill;
    QList<QRectF> labels;
    QList<QRectF> viewports;
    // The area the panes share (where the badge is placed).
    QRectF paneArea;
};
ComparisonLayout layoutComparison(const ComparisonLayoutInput& in);

// Where a badge of size goes inside area so that it covers as little of avoid as it can: the
// first of top centre, bottom centre, top left, top right, bottom left and bottom right whose
// overlap with avoid is smallest (the top centre without anything to avoid). The badge is
// shrunk to the area less 8 x 16 points.
QRectF placeBadgeFrame(const std::optional<QRectF>& avoid, const QSizeF& size, const QRectF& area);

// Where a note's confirm pill of size goes beside the note (its bubble body and, when it points
// somewhere, its leader's bounds, in the same coordinates) inside area: below, above, right or
// left of the bubble, gap points away, each clamped into the area; the one that covers the
// bubble and the leader least wins, then the one moved least by the clamping, then the earlier.
QRectF placeNoteConfirmPill(const QRectF& body, const std::optional<QRectF>& leader, const QSizeF& size, double gap,
                            const QRectF& area);

} // namespace vq::comparison
