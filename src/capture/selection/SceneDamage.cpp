/*
 * Works out which part of the overlay must be repainted when one scene replaces another.
 * sceneDamage compares the scenes element by element, and for an element that differs adds the
 * area it had before and the area it has now, widened by that element's spill. Equal scenes give
 * an empty region. A spill smaller than what the painting reaches would leave stale pixels behind.
 */
#include "capture/selection/SceneDamage.h"

namespace vq::capture {

namespace {

// How far each element's drawing reaches beyond its geometry, in points.
constexpr double kHoleSpill = 2; // antialiased edge and the inner rim's pen
constexpr double kRingSpill = 12; // the violet halo's widest pen
constexpr double kOutlineSpill = 2;
constexpr double kGripSpill = 6; // 4-point dots with a 2-point pen
constexpr double kRailSpill = 4;
constexpr double kGuideSpill = 3;
constexpr double kLabelSpill = 2;
constexpr double kPillSpill = 6; // the soft shadow two points below
constexpr double kHintSpill = 18; // the capsule's soft shadow, 11 points, 4 down

// Rounds outwards to whole points: an edge pair at 10.3 and 30.3 grown by 2 becomes 8.3 and 32.3,
// then 8 and 33.
QRect grown(const QRectF& rect, double by)
{
    return rect.adjusted(-by, -by, by, by).toAlignedRect();
}

void addRect(QRegion& region, const QRectF& rect, double spill)
{
    // Without this test an absent element's default rectangle would still grow into a patch at the
    // origin, 36 points square for the hint.
    if (!rect.isEmpty()) {
        region += grown(rect, spill);
    }
}

// Takes the bounding box, so a change to any part of the hole repaints all of it.
QRegion holeArea(const OverlayScene& s)
{
    QRegion region;
    addRect(region, s.hole.boundingRect(), kHoleSpill);
    return region;
}

QRegion gripArea(const OverlayScene& s)
{
    QRegion region;
    for (const QPointF& c : s.grips) {
        // The rectangle has no size, which addRect would skip, so grown is called directly. With 4
        // + 6 the result reaches 10 points to each side of the centre.
        region += grown(QRectF(c, c), 4 + kGripSpill);
    }
    return region;
}

// A guide runs across the whole overlay; its extent is taken from the hole's or the screen's
// bounds by the caller, so here only its strip across a very large span.
QRegion guideArea(const OverlayScene& s)
{
    constexpr double kSpan = 1 << 20;
    QRegion region;
    if (s.guideX) {
        // A guide at x = 100 covers 97 to 103. The zero-width rectangle again needs grown rather
        // than addRect.
        region += grown(QRectF(*s.guideX, 0, 0, kSpan), kGuideSpill);
    }
    if (s.guideY) {
        region += grown(QRectF(0, *s.guideY, kSpan, 0), kGuideSpill);
    }
    return region;
}

template <typename T>
void addIfChanged(QRegion& damage, const OverlayScene& before, const OverlayScene& after, bool changed, T area)
{
    // The old area is needed to erase what was there, the new one to draw what replaces it.
    if (changed) {
        damage += area(before);
        damage += area(after);
    }
}

} // namespace

// A rail takes precedence over a ring and gets the ring's wider spill. With neither, the result is
// an empty rectangle, which adds nothing to a region.
QRect spinArea(const OverlayScene& scene)
{
    if (scene.rail) {
        return grown(*scene.rail, kRingSpill);
    }
    return scene.ring.isEmpty() ? QRect() : grown(scene.ring.boundingRect(), kRingSpill);
}

QRegion sceneDamage(const OverlayScene& before, const OverlayScene& after)
{
    QRegion damage;
    addIfChanged(damage, before, after, before.hole != after.hole || before.innerRim != after.innerRim, holeArea);
    addIfChanged(damage, before, after, before.ring != after.ring || before.ringHalo != after.ringHalo,
                 [](const OverlayScene& s) { return QRegion(spinArea(s)); });
    addIfChanged(damage, before, after, before.outline != after.outline, [](const OverlayScene& s) {
        QRegion region;
        if (s.outline) {
            addRect(region, *s.outline, kOutlineSpill);
        }
        return region;
    });
    addIfChanged(damage, before, after, before.grips != after.grips, gripArea);
    addIfChanged(damage, before, after, before.rail != after.rail, [](const OverlayScene& s) {
        QRegion region;
        if (s.rail) {
            addRect(region, *s.rail, kRailSpill);
        }
        return region;
    });
    addIfChanged(damage, before, after, before.guideX != after.guideX || before.guideY != after.guideY, guideArea);
    // A missing label compares as empty text with an empty rectangle, so appearing and
    // disappearing count as changes.
    const auto labelOf = [](const OverlayScene& s) {
        return s.label ? std::make_pair(s.label->text, s.label->rect) : std::make_pair(QString(), QRectF());
    };
    addIfChanged(damage, before, after,
                 labelOf(before) != labelOf(after) || before.measurementLabelStyle != after.measurementLabelStyle,
                 [](const OverlayScene& s) {
                     QRegion region;
                     if (s.label) {
                         addRect(region, s.label->rect, kLabelSpill);
                     }
                     return region;
                 });
    // The fill alpha is compared as well, so a pill that merely fades is repainted.
    const auto pillOf = [](const OverlayScene& s) {
        return s.pill ? std::make_tuple(s.pill->text, s.pill->rect, s.pill->fillAlpha)
                      : std::make_tuple(QString(), QRectF(), 0.0);
    };
    addIfChanged(damage, before, after, pillOf(before) != pillOf(after), [](const OverlayScene& s) {
        QRegion region;
        if (s.pill) {
            addRect(region, s.pill->rect, kPillSpill);
        }
        return region;
    });
    addIfChanged(damage, before, after, before.hint != after.hint || before.hintRect != after.hintRect,
                 [](const OverlayScene& s) {
                     QRegion region;
                     addRect(region, s.hintRect, kHintSpill);
                     return region;
                 });
    return damage;
}

} // namespace vq::capture
