/*
 * Works out the geometry of the watermark guides and keeps no state: every result comes from the
 * arguments. Guide centres are found by building a trial mark for a position, asking
 * watermarkMarkRect for its rectangle in image pixels, and mapping the centre into the overlay
 * with imageToOverlay. Guide size, hit testing, the guide looks and the swipe hint build on those
 * centres, while the margin frame uses the rectangles themselves. Distances and sizes are
 * therefore in overlay points, so hit areas and strokes do not grow with the image's pixel count.
 */
#include "annotations/WatermarkGuides.h"

#include "annotations/WatermarkDrawing.h"

#include <algorithm>
#include <cmath>

namespace vq::annotations {

namespace {

// Builds the trial mark whose rectangle locates a guide. Only content, position and margins are
// copied; the other fields keep their defaults, so the guides do not follow such settings of a
// mark already placed.
WatermarkMark placedMark(WatermarkPosition position, const WatermarkGuidePlacement& placement)
{
    WatermarkMark mark;
    mark.content = placement.content;
    mark.position = position;
    mark.marginRatio = placement.marginRatio;
    mark.marginYRatio = placement.marginYRatio;
    return mark;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QPointF overlayCentre(WatermarkPosition position, const WatermarkGuideSpace& space,
                      const WatermarkGuidePlacement& placement)
{
    return space.imageToOverlay.map(watermarkGuideCentre(position, placement, space.image));
}

// True within 0.0005 of 0.02, 0.04 or 0.06: a ratio of 0.0404 counts as on the detent, 0.041 does
// not.
bool nearDetent(double ratio)
{
    return std::abs(ratio - 0.02) <= 0.0005 || std::abs(ratio - 0.04) <= 0.0005 || std::abs(ratio - 0.06) <= 0.0005;
}

} // namespace

QPointF watermarkGuideCentre(WatermarkPosition position, const WatermarkGuidePlacement& placement, QSizeF image)
{
    return watermarkMarkRect(placedMark(position, placement), image.width(), image.height()).center();
}

double watermarkGuideSize(const WatermarkGuideSpace& space, const WatermarkGuidePlacement& placement)
{
    if (!space.hasImage()) {
        return 26;
    }
    const QRectF shown = space.imageRect();
    const double m = std::min(shown.width(), shown.height());
    if (m <= 1) {
        return 26;
    }
    // Grows more slowly than the image: a shorter side of 340 points gives 26, and 680 gives 26 x
    // 2^0.72, about 42.8, which rounds to 43 if the distance cap allows it.
    const double base = 26 * std::pow(m / 340, 0.72);
    const double d = distance(overlayCentre(WatermarkPosition::topLeft, space, placement),
                              overlayCentre(WatermarkPosition::center, space, placement));
    // The cap keeps the corner and centre guides apart: 40 points between them allow 24.8, rounded
    // to 25. The lower bound is applied last, so below about 22.6 points the size stays 14. Guides
    // that practically coincide skip the cap.
    const double r = d <= 1 ? std::clamp(base, 14.0, 46.0) : std::clamp(std::min(base, 0.62 * d), 14.0, 46.0);
    return std::round(2 * r) / 2;
}

// Compares the point with all five centres in overlay points. It takes no overlay flags, so it
// also answers for guides that are not being shown.
std::optional<WatermarkPosition> watermarkPositionAt(QPointF imagePoint, const WatermarkGuideSpace& space,
                                                     const WatermarkGuidePlacement& placement)
{
    if (!space.hasImage()) {
        return std::nullopt;
    }
    const QPointF p = space.imageToOverlay.map(imagePoint);
    const double D = watermarkGuideSize(space, placement);
    WatermarkPosition best = watermarkGuidePositions.front();
    double bestDistance = distance(p, overlayCentre(best, space, placement));
    for (const WatermarkPosition candidate : watermarkGuidePositions) {
        const double d = distance(p, overlayCentre(candidate, space, placement));
        // The strict comparison keeps the earlier position on a tie.
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    // The reach is a little under one guide diameter: D = 26 gives 23.92 points, while D = 14
    // would give 12.88 and is raised to 16.
    if (bestDistance <= std::max(0.92 * D, 16.0)) {
        return best;
    }
    return std::nullopt;
}

// Returns an empty list whenever the overlay is off, disabled or in a preview mode. Otherwise it
// walks the positions in hit-test order and leaves out those that should not show, so the list may
// hold fewer than five.
QList<WatermarkGuideLook> watermarkGuideLooks(const WatermarkGuideSpace& space,
                                              const WatermarkGuidePlacement& placement,
                                              const WatermarkOverlayFlags& flags)
{
    QList<WatermarkGuideLook> looks;
    if (!space.hasImage() || !flags.active || !flags.enabled || flags.cleanPreview || flags.spacePreview) {
        return looks;
    }
    const double D = watermarkGuideSize(space, placement);
    const double edge = std::min(0.3 * D, 10.0);
    // A guide whose centre comes too close to the overlay's border, or lies outside it, as can
    // happen when the image is zoomed in, is dropped. D = 26 needs 7.8 points, and from about 33.3
    // upwards the distance stays 10.
    const QRectF allowed = space.bounds.adjusted(edge, edge, -edge, -edge);
    std::optional<QPointF> hover;
    if (flags.hover) {
        hover = space.imageToOverlay.map(*flags.hover);
    }
    bool onMark = false;
    // A tiled mark has no single rectangle to hover over, so onMark stays false for it.
    if (flags.mark && flags.mark->position != WatermarkPosition::tiled && hover) {
        const QRectF rect =
            space.imageToOverlay.mapRect(watermarkMarkRect(*flags.mark, space.image.width(), space.image.height()));
        onMark = rect.adjusted(-12, -12, 12, 12).contains(*hover);
    }
    for (const WatermarkPosition position : watermarkGuidePositions) {
        const QPointF c = overlayCentre(position, space, placement);
        if (!allowed.contains(c)) {
            continue;
        }
        WatermarkGuideLook look{position, c};
        if (flags.mark) {
            // The guide at the mark's own position is left out. A tiled mark matches none of the
            // five positions, so all five can appear while the pointer hovers.
            if (flags.mark->position == position || flags.showingMarginGuides || onMark || !hover) {
                continue;
            }
            // With D = 26 the product is 67.6, so 84 points apply; with D = 40 the radius is 104.
            const bool near = distance(*hover, c) <= std::max(2.6 * D, 84.0);
            look.ringOpacity = near ? 0.94 : 0.24;
            look.discAlpha = near ? 0.66 : 0.16;
        } else {
            look.breathing = true;
        }
        looks.append(look);
    }
    return looks;
}

// A triangle wave: u climbs from 0 to 1 in 1.05 s and falls back in the next 1.05 s. At 1.575 s u
// is 0.5, giving a ring of 0.825 and a disc of 0.60. Negative times are taken as 0, because fmod
// would keep their sign.
WatermarkGuideBreath watermarkGuideBreath(double seconds)
{
    constexpr double kHalf = 1.05;
    const double phase = std::fmod(std::max(seconds, 0.0), 2 * kHalf);
    const double u = phase <= kHalf ? phase / kHalf : 2 - phase / kHalf;
    return {0.65 + 0.35 * u, 0.48 + 0.24 * u};
}

std::optional<WatermarkMarginGuides> watermarkMarginGuides(const WatermarkGuideSpace& space,
                                                           const WatermarkGuidePlacement& placement,
                                                           const WatermarkOverlayFlags& flags)
{
    const QRectF visible = space.visibleImageRect();
    if (!flags.active || !flags.enabled || !flags.showingMarginGuides || flags.cleanPreview || flags.spacePreview
        || visible.width() < 40 || visible.height() < 40 || !space.hasImage()) {
        return std::nullopt;
    }
    const double W = space.image.width();
    const double H = space.image.height();
    // The top-left and bottom-right marks are enough for the frame: their outer edges give all
    // four margins.
    const QRectF A =
        space.imageToOverlay.mapRect(watermarkMarkRect(placedMark(WatermarkPosition::topLeft, placement), W, H));
    const QRectF B =
        space.imageToOverlay.mapRect(watermarkMarkRect(placedMark(WatermarkPosition::bottomRight, placement), W, H));
    WatermarkMarginGuides guides;
    guides.frame = QRectF(A.left(), A.top(), std::max(B.right() - A.left(), 8.0), std::max(B.bottom() - A.top(), 8.0));
    const QRectF image = space.imageRect();
    const QRectF& F = guides.frame;
    // A radius is at most a third of either side, so small rectangles keep straight edges between
    // their corners.
    guides.outerRadius = std::min({image.width() / 3, 12.0, image.height() / 3});
    guides.innerRadius = std::min({F.width() / 3, 8.0, F.height() / 3});
    guides.hairlineOpacity = nearDetent(placement.marginRatio) ? 0.76 : 0.44;
    // With the even-odd rule the area inside both paths counts as outside, which leaves the
    // frame's interior unfilled.
    guides.veil.setFillRule(Qt::OddEvenFill);
    QPainterPath outer;
    outer.addRoundedRect(image, guides.outerRadius, guides.outerRadius);
    QPainterPath inner;
    inner.addRoundedRect(F, guides.innerRadius, guides.innerRadius);
    guides.veil.addPath(outer);
    guides.veil.addPath(inner);
    // The length of a corner stroke's arms, measured from the corner. A 60 x 60 frame gives 12 and
    // a 100 x 200 frame 20, cut to 18. Adding 2 to the radius leaves a straight piece after the
    // curve, and since the radius is at most 8 the cap cannot remove it.
    const double L = std::min(std::max(0.2 * std::min(F.width(), F.height()), guides.innerRadius + 2), 18.0);
    const double r = guides.innerRadius;
    const double x0 = F.left();
    const double y0 = F.top();
    const double x1 = F.right();
    const double y1 = F.bottom();
    // Each corner is its own subpath of arm, curve and arm. The moveTo calls keep the four from
    // being joined along the frame's sides.
    QPainterPath& c = guides.corners;
    c.moveTo(x0, y0 + L);
    c.lineTo(x0, y0 + r);
    c.quadTo(x0, y0, x0 + r, y0);
    c.lineTo(x0 + L, y0);
    c.moveTo(x1 - L, y0);
    c.lineTo(x1 - r, y0);
    c.quadTo(x1, y0, x1, y0 + r);
    c.lineTo(x1, y0 + L);
    c.moveTo(x0, y1 - L);
    c.lineTo(x0, y1 - r);
    c.quadTo(x0, y1, x0 + r, y1);
    c.lineTo(x0 + L, y1);
    c.moveTo(x1 - L, y1);
    c.lineTo(x1 - r, y1);
    c.quadTo(x1, y1, x1, y1 - r);
    c.lineTo(x1, y1 - L);
    return guides;
}

std::optional<WatermarkSwipeHint> watermarkSwipeHint(const WatermarkGuideSpace& space,
                                                     const WatermarkGuidePlacement& placement,
                                                     const WatermarkOverlayFlags& flags, double textWidth)
{
    const QRectF visible = space.visibleImageRect();
    if (!flags.active || !flags.enabled || flags.cleanPreview || flags.spacePreview || flags.mark || !space.hasImage()
        || visible.width() < 170 || visible.height() < 130) {
        return std::nullopt;
    }
    const QRectF image = space.imageRect();
    const QPointF c = overlayCentre(WatermarkPosition::center, space, placement);
    // The scale is relative to 340 points. A visible side of 300 in an image side of 400 gives
    // min(354, 400) / 340, about 1.04; the result is then held within 0.55 to 1.5.
    const double q =
        std::min(1.18 * std::min(visible.width(), visible.height()), std::min(image.width(), image.height())) / 340;
    const double u = q >= 0.55 ? std::min(q, 1.5) : 0.55;
    const auto at = [&](double x, double y) { return c + QPointF(x * u, y * u); };
    WatermarkSwipeHint hint;
    hint.scale = u;
    // Offsets from the centre guide before scaling, with y pointing down: the trail starts at the
    // upper left, runs clockwise round the right side and ends at the lower left.
    hint.trail.moveTo(at(-22, -28));
    hint.trail.cubicTo(at(8, -68), at(62, -54), at(64, -8));
    hint.trail.cubicTo(at(66, 28), at(30, 54), at(-10, 56));
    hint.trail.cubicTo(at(-32, 57), at(-48, 44), at(-56, 28));
    // Text 90.3 points wide gives 91 + 20 = 111. The visible width is at least 170 here, so the
    // limit is never under 146.
    const double w = std::min(std::max(visible.width() - 24, 72.0), std::max(std::ceil(textWidth) + 20, 72.0));
    // The pill is 22 tall, so a top at 32 above the visible bottom leaves about 10 points free
    // below it.
    hint.pill = QRectF(std::round(c.x() - w / 2), std::round(std::min(c.y() + 66 * u, visible.bottom() - 32)), w, 22);
    return hint;
}

} // namespace vq::annotations
