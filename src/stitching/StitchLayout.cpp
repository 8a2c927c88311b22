/*
 * Computes the whole-pixel geometry of a stitched picture from the source sizes alone. layoutPlan
 * checks its input, settles a common thickness, shrinks everything when the result is too long,
 * and only then places the frames. The steps rewrite m, gap, border and plan.sizes in turn, so
 * their order matters: frames must be built from the final integers to agree with the canvas size.
 */
#include "stitching/StitchLayout.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"

#include <algorithm>
#include <cmath>

namespace vq::stitching {

namespace {

// Halves away from zero, never below 1.
qint64 atLeastOne(double value)
{
    return std::max<qint64>(1, std::llround(value));
}

// A non-zero length stays at least 1 when scaled; zero stays zero.
qint64 scaledSpacing(qint64 value, double factor)
{
    return value == 0 ? 0 : atLeastOne(double(value) * factor);
}

} // namespace

QString directionName(Direction direction)
{
    return direction == Direction::horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
}

// Reads back what directionName writes. The match is exact and case-sensitive; other text gives
// nullopt.
std::optional<Direction> directionFromName(const QString& name)
{
    if (name == QLatin1String("vertical")) {
        return Direction::vertical;
    }
    if (name == QLatin1String("horizontal")) {
        return Direction::horizontal;
    }
    return std::nullopt;
}

LayoutPlan layoutPlan(const QList<QSizeF>& sizes, Direction direction, qint64 gap, qint64 border)
{
    if (sizes.size() < 2) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("请至少选择 2 张图片")));
    }
    for (const QSizeF& size : sizes) {
        // Written so that NaN fails too.
        if (!(size.width() >= 1 && size.height() >= 1)) {
            throw foundation::PirkError(foundation::localized(QStringLiteral("拼图失败，部分图片无法读取")));
        }
    }
    gap = std::clamp<qint64>(gap, 0, kMaxGap);
    border = std::clamp<qint64>(border, 0, kMaxBorder);
    const bool vertical = direction == Direction::vertical;
    // cross is an item's thickness and along its length in the stitching direction, so one code
    // path serves both directions; sized turns such a pair back into width and height.
    const auto cross = [vertical](const QSizeF& s) { return vertical ? s.width() : s.height(); };
    const auto along = [vertical](const QSizeF& s) { return vertical ? s.height() : s.width(); };
    const auto sized = [vertical](qint64 crossSide, qint64 alongSide) {
        return vertical ? PixelSize{crossSide, alongSide} : PixelSize{alongSide, crossSide};
    };

    QList<qint64> crosses;
    crosses.reserve(sizes.size());
    for (const QSizeF& size : sizes) {
        crosses.append(std::llround(cross(size)));
    }
    // Only this copy is sorted, for the spread and the median; the plan keeps the input order.
    std::sort(crosses.begin(), crosses.end());
    const qsizetype n = sizes.size();

    LayoutPlan plan;
    qint64 m = 0;
    if (crosses.last() - crosses.first() > 2) {
        // With an even count this is the upper of the two middle values: widths 800 and 1000 give
        // 1000.
        const qint64 median = crosses[n / 2];
        m = vertical ? std::clamp<qint64>(median, 320, 2400) : std::clamp<qint64>(median, 240, 2000);
        for (const QSizeF& size : sizes) {
            // The length follows the thickness to keep the proportions: 800 x 600 brought to a
            // width of 1000 becomes 1000 x 750.
            plan.sizes.append(sized(m, atLeastOne(along(size) * double(m) / std::max(cross(size), 1.0))));
        }
    } else {
        // Nearly equal items keep their own rounded sizes, and m becomes the largest thickness;
        // thinner ones are centred when placed.
        for (const QSizeF& size : sizes) {
            const PixelSize kept{atLeastOne(size.width()), atLeastOne(size.height())};
            plan.sizes.append(kept);
            m = std::max(m, vertical ? kept.width : kept.height);
        }
    }

    // Reads plan.sizes by reference, so the second call below sums the scaled sizes.
    const auto lengthOf = [&plan, vertical, n](qint64 spacing) {
        qint64 length = spacing * (n - 1);
        for (const PixelSize& s : plan.sizes) {
            length += vertical ? s.height : s.width;
        }
        return length;
    };
    qint64 length = lengthOf(gap);
    const qint64 total = length + 2 * border;
    const qint64 limit = vertical ? kVerticalLengthLimit : kHorizontalLengthLimit;
    if (total > limit) {
        // The border counts towards the limit. A vertical total of 40000 gives f = 0.5, so a gap
        // of 10 becomes 5, while a gap of 1 stays 1. Since each part is rounded separately, the
        // length is summed afresh instead of being multiplied by f.
        const double f = double(limit) / double(total);
        m = atLeastOne(double(m) * f);
        gap = scaledSpacing(gap, f);
        border = scaledSpacing(border, f);
        for (PixelSize& s : plan.sizes) {
            s = {atLeastOne(double(s.width) * f), atLeastOne(double(s.height) * f)};
        }
        // Not tested again: rounding may leave it a few pixels over the limit.
        length = lengthOf(gap);
    }

    plan.gap = gap;
    plan.border = border;
    plan.contentWidth = vertical ? m : length;
    plan.contentHeight = vertical ? length : m;
    plan.canvasWidth = plan.contentWidth + 2 * border;
    plan.canvasHeight = plan.contentHeight + 2 * border;
    qint64 position = border;
    for (const PixelSize& s : plan.sizes) {
        // Centred across; an odd pixel goes to the right or below.
        if (vertical) {
            // m is never less than an item's thickness, so the offset across is never negative.
            plan.itemFrames.append(
                QRectF(double(border + (m - s.width) / 2), double(position), double(s.width), double(s.height)));
            position += s.height + gap;
        } else {
            plan.itemFrames.append(
                QRectF(double(position), double(border + (m - s.height) / 2), double(s.width), double(s.height)));
            position += s.width + gap;
        }
    }
    return plan;
}

} // namespace vq::stitching
