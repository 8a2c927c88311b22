#include "inspection/PixelRounding.h"
#include "inspection/RulerBoxDetector.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace vq::inspection {

namespace {

constexpr int kStrongStep = 24; // a pixel pair this far apart is part of a strong edge
constexpr int kMinSegmentPixels = 8;
constexpr double kSegmentLength = 10; // points

struct Span {
    int from = 0;
    int to = 0;
};

// The best summed strength of a line through any of the segments, 0 when none holds the
// edge over four fifths of its pixels.
template <bool Vertical>
int lineStrength(const PixelGrid& grid, int across, int alongBase, const std::array<Span, 5>& segments)
{
    const int alongEnd = grid.alongLimit<Vertical>();
    int strength = 0;
    for (const Span& segment : segments) {
        int n = 0;
        int hits = 0;
        int sum = 0;
        for (int o = segment.from; o <= segment.to; ++o) {
            const int along = alongBase + o;
            if (along < 0 || along >= alongEnd) {
                continue;
            }
            ++n;
            const int d = channelDistance(grid.at<Vertical>(along, across - 1), grid.at<Vertical>(along, across));
            if (d >= kStrongStep) {
                ++hits;
                sum += d;
            }
        }
        if (n >= kMinSegmentPixels && 5 * hits >= 4 * n) {
            strength = std::max(strength, sum);
        }
    }
    return strength;
}

// The line nearest to base within r lines either way (the stronger of equally near ones, then
// the one before base), as a line position; nothing when none is strong.
template <bool Vertical>
std::optional<int> nearestStrongLine(const PixelGrid& grid, int base, int r, int alongBase,
                                     const std::array<Span, 5>& segments)
{
    std::optional<int> taken;
    int takenDistance = 0;
    int takenStrength = 0;
    for (int d = -r; d <= r; ++d) {
        const int across = base + d;
        if (across < 1 || across > grid.acrossLimit<Vertical>() - 2) {
            continue;
        }
        const int strength = lineStrength<Vertical>(grid, across, alongBase, segments);
        if (strength <= 0) {
            continue;
        }
        if (!taken || std::abs(d) < takenDistance || (std::abs(d) == takenDistance && strength > takenStrength)) {
            taken = across;
            takenDistance = std::abs(d);
            takenStrength = strength;
        }
    }
    return taken;
}

} // namespace

std::optional<double> RulerBoxDetector::findContentEdge(bool vertical, int radius, double x, double y) const
{
    if (m_pixels.isNull() || m_logicalSize.width() <= 0 || m_logicalSize.height() <= 0) {
        return std::nullopt;
    }
    const double sx = scaleX();
    const double sy = scaleY();
    const int px = roundIntoRange(x * sx, 1, m_width - 2);
    const int py = roundIntoRange(y * sy, 1, m_height - 2);

    // Across the line (s) and along it (t).
    const double s = vertical ? sx : sy;
    const double t = vertical ? sy : sx;
    const int base = vertical ? px : py;
    const int alongBase = vertical ? py : px;
    const int r = std::max(static_cast<int>(std::round(radius * s)), 1);
    const int reach = std::max(static_cast<int>(std::round(radius * t)), 1);
    const int length = std::max(static_cast<int>(std::round(kSegmentLength * t)), 10);
    const int half = length / 2;
    // An edge that runs only on one side of the probe, or only further along, still counts.
    const std::array<Span, 5> segments = {
        Span{-half, half},
        Span{0, length},
        Span{-length, 0},
        Span{reach, length + reach},
        Span{-(length + reach), -reach},
    };

    const PixelGrid g = grid();
    const std::optional<int> line = vertical ? nearestStrongLine<true>(g, base, r, alongBase, segments)
                                             : nearestStrongLine<false>(g, base, r, alongBase, segments);
    if (!line) {
        return std::nullopt;
    }
    return std::round(*line / s);
}

} // namespace vq::inspection
