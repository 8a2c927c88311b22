/*
 * Computes sizes and positions for editor windows as plain arithmetic, keeping no state of its
 * own. The results chain: editorArea feeds fittedImageSize, both feed editorContentSize, and that
 * size can go on to placeEditorWindow. fitWindowToToolbar builds on toolbarMinimumSize and returns
 * two remembered widths, which the caller must hand back on its next call or the window cannot
 * return to its earlier width. With y pointing up, QRectF's top() is the lower edge.
 */
#include "editor/window/EditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace vq::editor {

namespace {

// Counts one row even when the wrapping yields none, because rowsHeight would turn zero rows into
// -8.
int toolbarRows(const skin::ToolGroups& groups, double width)
{
    return std::max<int>(int(skin::wrapToolbarGroups(groups, width).size()), 1);
}

double rowsHeight(int rows)
{
    return 40.0 * rows + 8.0 * (rows - 1);
}

// x of a window of width w centred on midX, kept inside [left, right].
double centredWithin(double midX, double w, double left, double right)
{
    // When w exceeds the span, right - w falls below left and both bounds become left, so the
    // window starts at left and overhangs on the right.
    return std::min(std::max(left, right - w), std::max(left, std::round(midX - w / 2)));
}

double roundHalfAway(double v)
{
    return v < 0 ? -std::round(-v) : std::round(v);
}

} // namespace

EditorArea editorArea(const std::optional<QRectF>& visibleFrame, double backingScale, double reservedHeight)
{
    const QRectF v = visibleFrame.value_or(QRectF(0, 0, 1280, 800));
    const double usable = std::max(v.height() - reservedHeight, 240.0);
    // y-up: the reserved height comes off the top, so the area keeps the bottom edge.
    const double scale = visibleFrame ? std::max(backingScale, 1.0) : 2.0;
    return {QRectF(v.x(), v.y(), v.width(), usable), usable, scale};
}

QSizeF fittedImageSize(const QSize& pixels, const EditorArea& area)
{
    const double maxW = 0.48 * area.area.width() > 720 ? 720 : std::max(0.48 * area.area.width(), 320.0);
    const double maxH = std::max(0.72 * area.usableHeight - 16, 140.0);
    // Pixels become points first: 2000 x 1000 at scale 2 counts as 1000 x 500. In a 1280 x 800
    // area z is then 0.6144, and the result 614 x 307.
    const double w = pixels.width() / area.backingScale;
    const double h = pixels.height() / area.backingScale;
    double z = 1;
    // A side under one point is skipped, which keeps the division away from zero.
    if (w >= 1) {
        z = std::min(z, maxW / w);
    }
    if (h >= 1) {
        z = std::min(z, maxH / h);
    }
    return {std::floor(w * z), std::floor(h * z)};
}

QSizeF editorContentSize(const QSizeF& fitted, const skin::ToolGroups& groups, const EditorArea& area)
{
    const double preferred = skin::toolbarPreferredWidth(groups) + 32;
    const double width = std::min(std::max(fitted.width() + 32, preferred), area.area.width() - 16);
    const int rows = toolbarRows(groups, width - 32);
    const double height = std::min(std::max(fitted.height(), 120.0) + rowsHeight(rows) + 104, area.usableHeight - 16);
    return {width, height};
}

QPointF placeEditorWindow(const QSizeF& size, const QRectF& a, const std::optional<QRectF>& anchor)
{
    const double w = size.width();
    const double h = size.height();
    if (!anchor) {
        return {a.center().x() - w / 2, a.center().y() - h / 2};
    }
    const QRectF& r = *anchor;
    const QPointF candidates[] = {
        {r.right() + 14, r.bottom() - h}, // right (y-up: bottom() is the top edge)
        {r.left() - w - 14, r.bottom() - h},
        {r.left(), r.top() - h - 14}, // below
        {r.left(), r.bottom() + 14}, // above
    };
    std::optional<QPointF> best;
    double bestScore = 0;
    for (const QPointF& c : candidates) {
        // The far bound is applied last: a window too big for the area keeps its right and upper
        // edges 8 points inside and runs over on the left and below.
        const double x = std::min(std::max(c.x(), a.left() + 8), a.right() - w - 8);
        const double y = std::min(std::max(c.y(), a.top() + 8), a.bottom() - h - 8);
        // Shifting weighs three times as much as distance between centres: moved 10 and 50 away
        // scores 80, and beats unmoved and 90 away.
        const double score = 3 * (std::abs(c.x() - x) + std::abs(c.y() - y)) + std::abs(x + w / 2 - r.center().x())
            + std::abs(y + h / 2 - r.center().y());
        if (!best || score < bestScore) {
            best = QPointF(x, y);
            bestScore = score;
        }
    }
    return *best;
}

QSizeF toolbarMinimumSize(const skin::ToolGroups& groups, double windowWidth, const QRectF& screenArea)
{
    const double preferred = skin::toolbarPreferredWidth(groups) + 32;
    const double mw = std::min(preferred, screenArea.width());
    // Rows are counted at the width the window will have once widened to the minimum, not at a
    // narrower present one.
    const double tw = std::max(windowWidth, mw);
    const int rows = toolbarRows(groups, tw - 32);
    const double mh = std::min(std::max(rowsHeight(rows) + 24 + 64 + 16 + 120, 240.0), screenArea.height());
    return {mw, mh};
}

ToolbarFit fitWindowToToolbar(const QRectF& f, const skin::ToolGroups& groups, const QRectF& visibleFrame,
                              std::optional<double> expandedFrom, std::optional<double> lastExpanded)
{
    const QRectF a = visibleFrame.adjusted(8, 8, -8, -8);
    ToolbarFit fit{f, toolbarMinimumSize(groups, f.width(), a), expandedFrom, lastExpanded};
    const double mw = fit.minimumSize.width();
    const double mh = fit.minimumSize.height();
    QRectF next = f;
    if (mw > f.width() + 0.5) {
        // Only the first widening records the earlier width; widening again before it is undone
        // leaves expandedFrom alone.
        if (!fit.expandedFrom) {
            fit.expandedFrom = f.width();
        }
        // setX moves the left edge but not the right one, which changes the width, so setWidth has
        // to come after it.
        next.setX(centredWithin(f.center().x(), mw, a.left(), a.right()));
        next.setWidth(mw);
        fit.lastExpanded = mw;
    } else if (fit.expandedFrom && fit.lastExpanded) {
        if (std::abs(f.width() - *fit.lastExpanded) < 1.5) {
            // Say 600 was widened to 900 and the toolbar now needs 700: t is 700 and becomes
            // lastExpanded, while expandedFrom stays 600. Once the need drops to 500, t is 600 and
            // both are cleared.
            const double t = std::min(a.width(), std::max(mw, *fit.expandedFrom));
            if (f.width() > t + 0.5) {
                next.setX(centredWithin(f.center().x(), t, a.left(), a.right()));
                next.setWidth(t);
            }
            if (std::abs(t - *fit.expandedFrom) < 0.5) {
                fit.expandedFrom.reset();
                fit.lastExpanded.reset();
            } else {
                fit.lastExpanded = t;
            }
        } else {
            // Resized by hand since: the user's width stays.
            fit.expandedFrom.reset();
            fit.lastExpanded.reset();
        }
    }
    if (mh > f.height() + 0.5) {
        next.setY(centredWithin(f.center().y(), mh, a.top(), a.bottom()));
        next.setHeight(mh);
    }
    fit.frame = next;
    return fit;
}

ScreenFit keepWindowOnScreen(const QRectF& f, const QSizeF& minimumSize, const QRectF& v)
{
    ScreenFit fit;
    fit.minimumSize = QSizeF(std::min(minimumSize.width(), std::max(v.width() - 16, 240.0)),
                             std::min(minimumSize.height(), std::max(v.height() - 16, 200.0)));
    const QRectF r(v.x() + 8, v.y() + 8, std::max(v.width() - 16, 120.0), std::max(v.height() - 16, 120.0));
    // The size is raised to the minimum and capped at the room before the origin is pulled in. For
    // origin 1500, size 600 and 1264 of room from 8, the origin becomes 8 + 1264 - 600 = 672.
    const auto axis = [](double origin, double size, double min, double rMin, double rSize) {
        const double s = std::min(std::max(size, std::min(rSize, std::max(min, 0.0))), rSize);
        const double o = std::min(std::max(rMin, rMin + rSize - s), std::max(origin, rMin));
        return std::pair{roundHalfAway(o), roundHalfAway(s)};
    };
    const auto [x, w] = axis(f.x(), f.width(), fit.minimumSize.width(), r.x(), r.width());
    const auto [y, h] = axis(f.y(), f.height(), fit.minimumSize.height(), r.y(), r.height());
    fit.frame = QRectF(x, y, w, h);
    return fit;
}

} // namespace vq::editor
