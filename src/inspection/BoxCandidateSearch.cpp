/*
 * Finds the box around a seed pixel by collecting likely edge lines on its four sides and scoring
 * their combinations. searchBoxCandidates scans rows above and below the seed and columns left and
 * right of it, lets the ends of the strongest lines suggest further positions, and thins each side
 * to a short sorted list. bestBox then tries the combinations, caching side scores, and rates
 * those that pass formsBox by edges, surroundings and corners. Positions passed between these
 * steps are lines inside the box, while right and bottom edges are tested one line further out.
 */
#include "inspection/RulerBoxDetector.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vq::inspection {

namespace {

constexpr int kMinRegionWidth = 140;
constexpr int kMinRegionHeight = 90;
constexpr int kSeedClearance = 16; // lines this close to the seed are not scanned
constexpr int kMinRowLength = 110; // shortest kept horizontal line
constexpr int kMinColumnLength = 75; // shortest kept vertical line
// A trace may miss just over half of its tested pixels and still count, so a line with gaps is
// kept.
constexpr double kMinHitRatio = 0.48;
constexpr int kExtraReach = 24; // a traced line's end suggests a candidate this close to it
constexpr int kSeedMargin = 12; // a box side must lie further than this from the seed
constexpr int kMinBoxWidth = 120;
constexpr int kMinBoxHeight = 75;
constexpr int kRegionMargin = 6;
constexpr int kOutsideOffset = 3; // surroundings are sampled this far outside the box
constexpr int kUniformStep = 6;
constexpr int kSameSurrounding = 18;

// One side's scan result: each kept line has an entry in both candidates and traced, and
// suggestExtras later fills extras from lines running at right angles to this side.
struct SideScan {
    std::vector<EdgeCandidate> candidates; // in scan order
    std::vector<TracedEdge> traced; // in scan order
    std::vector<int> extras;
};

struct ScoreSummary {
    double mean = 0;
    double smallest = 0;
    double secondSmallest = 0;
};

// Sorts a copy to read off the two weakest sides: {0.9, 0.3, 0.9, 0.8} gives mean 0.725, smallest
// 0.3 and secondSmallest 0.8.
ScoreSummary summarise(const std::array<double, 4>& scores)
{
    std::array<double, 4> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    return {(scores[0] + scores[1] + scores[2] + scores[3]) / 4, sorted[0], sorted[1]};
}

bool formsBox(const ScoreSummary& s)
{
    return (s.smallest >= 0.42 && s.mean >= 0.62) || (s.secondSmallest >= 0.75 && s.smallest >= 0.24 && s.mean >= 0.68);
}

// Scans the lines first ... last (rows unless Vertical) and keeps those along which an edge
// runs far enough both ways from the seed. Kept positions of sides whose outside lies after
// the line move one line back, to the last line inside the box.
template <bool Vertical>
void scanSide(const PixelGrid& grid, SideScan& side, int first, int last, bool outsideBefore, int seedAlong,
              int seedAcross, int alongMin, int alongMax, int minLength, int positionFloor)
{
    for (int line = first; line <= last; ++line) {
        const int seedHit = grid.isEdge<Vertical>(seedAlong, line, outsideBefore) ? 1 : 0;
        const EdgeTrace smaller = grid.trace<Vertical>(-1, alongMin, seedAlong, line, outsideBefore);
        const EdgeTrace larger = grid.trace<Vertical>(+1, alongMax, seedAlong, line, outsideBefore);
        const int length = larger.end - smaller.end;
        // The seed pixel adds a hit and a test when it is an edge and nothing when it is not, so a
        // gap right at the seed costs the line nothing. The floor of 1 avoids dividing by zero.
        const int tests = std::max(smaller.tests + larger.tests + seedHit, 1);
        const double ratio = static_cast<double>(smaller.hits + larger.hits + seedHit) / tests;
        if (length >= minLength && ratio >= kMinHitRatio) {
            const int position = outsideBefore ? line : std::max(line - 1, positionFloor);
            // Length weighted by completeness: 250 pixels at ratio 0.5 score 125, less than 150
            // pixels at 0.9, which score 135.
            const double score = ratio * length;
            side.candidates.push_back({position, score, std::abs(line - seedAcross)});
            side.traced.push_back({position, smaller.end, larger.end, score});
        }
    }
}

// Works on its own copy, so the caller's list stays in scan order. The stable sort keeps that
// order among equal scores, and the min stops resize from padding a shorter list with default
// entries.
std::vector<TracedEdge> strongestTwo(std::vector<TracedEdge> lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TracedEdge& a, const TracedEdge& b) { return a.score > b.score; });
    lines.resize(std::min<std::size_t>(lines.size(), 2));
    return lines;
}

// The candidate nearest to a position; the first in scan order among equals.
const EdgeCandidate* nearestCandidate(const std::vector<EdgeCandidate>& candidates, int position)
{
    const EdgeCandidate* nearest = nullptr;
    for (const EdgeCandidate& candidate : candidates) {
        if (!nearest || std::abs(candidate.position - position) < std::abs(nearest->position - position)) {
            nearest = &candidate;
        }
    }
    return nearest;
}

// With candidates at 100 and 140, position 118 snaps to 100, while 170 is 30 away from the nearest
// and gives nothing. An empty list gives nothing too.
std::optional<int> nearbyCandidate(const std::vector<EdgeCandidate>& candidates, int position)
{
    const EdgeCandidate* nearest = nearestCandidate(candidates, position);
    if (nearest && std::abs(nearest->position - position) <= kExtraReach) {
        return nearest->position;
    }
    return std::nullopt;
}

struct LineSample {
    int uniformPairs = 0;
    std::array<int, 3> colour{};
};

// Eleven evenly spread pixels of the line at across over first ... last (rows unless Vertical).
template <bool Vertical>
std::optional<LineSample> sampleLine(const PixelGrid& grid, int across, int first, int last)
{
    // Only across is checked against the grid; first and last must already lie inside it. Spans of
    // 4 or less, even ones the margins turned inside out, give no sample.
    if (across < 0 || across >= grid.acrossLimit<Vertical>() || !(first + 4 < last)) {
        return std::nullopt;
    }
    LineSample sample;
    std::array<int, 3> sum{};
    const std::uint8_t* previous = nullptr;
    for (int k = 0; k <= 10; ++k) {
        // Short spans visit pixels twice: from 10 to 15 the offsets are 0, 0, 1, 1, 2, 2, 3, 3, 4,
        // 4, 5. A repeated pixel counts as a uniform pair.
        const std::uint8_t* p = grid.at<Vertical>(first + ((last - first) * k) / 10, across);
        if (previous && channelDistance(previous, p) <= kUniformStep) {
            ++sample.uniformPairs;
        }
        for (int c = 0; c < 3; ++c) {
            sum[c] += p[c];
        }
        previous = p;
    }
    for (int c = 0; c < 3; ++c) {
        sample.colour[c] = sum[c] / 11;
    }
    return sample;
}

// Keeps samples away from the box's corners: length 30 gives 4, 100 gives 10, and from 140 up it
// stays at 14.
int sideMargin(int length)
{
    return length < 40 ? 4 : std::min(length / 10, 14);
}

// Rewards a box whose outside is plain (fill) and alike on all sides (consistency).
struct Surroundings {
    double fill = 0;
    double consistency = 0;
};

Surroundings surroundingsOf(const PixelGrid& grid, const PixelBox& box)
{
    const int marginX = sideMargin(box.right - box.left);
    const int marginY = sideMargin(box.bottom - box.top);
    const std::optional<LineSample> lines[] = {
        sampleLine<false>(grid, box.top - kOutsideOffset, box.left + marginX, box.right - marginX),
        sampleLine<false>(grid, box.bottom + kOutsideOffset, box.left + marginX, box.right - marginX),
        sampleLine<true>(grid, box.left - kOutsideOffset, box.top + marginY, box.bottom - marginY),
        sampleLine<true>(grid, box.right + kOutsideOffset, box.top + marginY, box.bottom - marginY),
    };
    int uniform = 0;
    int pairTotal = 0;
    std::vector<std::array<std::uint8_t, 4>> colours;
    for (const std::optional<LineSample>& line : lines) {
        // A side whose outside falls off the image is left out of the totals too, so a box at the
        // image edge is judged by its remaining sides.
        if (!line) {
            continue;
        }
        uniform += line->uniformPairs;
        pairTotal += 10;
        colours.push_back(
            {std::uint8_t(line->colour[0]), std::uint8_t(line->colour[1]), std::uint8_t(line->colour[2]), 0});
    }
    Surroundings result;
    result.fill = pairTotal > 0 ? 0.25 * uniform / pairTotal : 0;
    if (colours.size() >= 2) {
        int alike = 0;
        int pairs = 0;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            for (std::size_t j = i + 1; j < colours.size(); ++j) {
                ++pairs;
                if (channelDistance(colours[i].data(), colours[j].data()) <= kSameSurrounding) {
                    ++alike;
                }
            }
        }
        // Four sampled sides make six pairs: if three match and the fourth differs from them all,
        // 3 of 6 agree and the result is 0.325.
        result.consistency = 0.65 * alike / pairs;
    }
    return result;
}

// The edges of a real box end at its corners; a grid cell's run on past them.
double cornerTermination(const PixelGrid& grid, const PixelBox& box)
{
    // Undoes the step back made by scanSide, since right and bottom edges are tested on the line
    // after the box. The clamp keeps that line in the grid when the box touches the last column or
    // row.
    const int afterRight = std::min(box.right + 1, grid.width - 1);
    const int afterBottom = std::min(box.bottom + 1, grid.height - 1);
    int probes = 0;
    int clear = 0;
    const auto probe = [&](bool edge) {
        ++probes;
        clear += edge ? 0 : 1;
    };
    // Looks 6 and 12 pixels past each corner along both edges meeting there, 16 probes at most.
    // Those off the image are skipped, not counted as clear. With 12 of 16 clear the result is
    // 0.6375.
    for (int k : {6, 12}) {
        for (int row : {box.top - k, box.bottom + k}) {
            if (row >= 0 && row < grid.height) {
                probe(grid.isEdge<true>(row, box.left, true));
                probe(grid.isEdge<true>(row, afterRight, false));
            }
        }
        for (int column : {box.left - k, box.right + k}) {
            if (column >= 0 && column < grid.width) {
                probe(grid.isEdge<false>(column, box.top, true));
                probe(grid.isEdge<false>(column, afterBottom, false));
            }
        }
    }
    return probes > 0 ? 0.85 * clear / probes : 0;
}

// Lazily filled scores of one side, indexed by the two or three positions they depend on.
class ScoreCache {
public:
    // The -1 marks an entry not computed yet, so scores are expected to be zero or more; a
    // negative one would be computed again on each get.
    explicit ScoreCache(std::size_t size) : m_values(size, -1) {}
    template <typename Compute>
    double get(std::size_t index, Compute compute)
    {
        if (m_values[index] < 0) {
            m_values[index] = compute();
        }
        return m_values[index];
    }

private:
    std::vector<double> m_values;
};

// Where the strongest vertical lines end, a top or bottom side probably runs; where the
// strongest horizontal lines end, a left or right side.
void suggestExtras(SideScan& top, SideScan& bottom, SideScan& left, SideScan& right, int seedY)
{
    // A vertical line's end snaps to a scanned row within kExtraReach if there is one. Otherwise
    // the raw end is used, provided it is clear of the seed, so a row too faint or short to be
    // kept can still be tried.
    for (const std::vector<TracedEdge>* side : {&left.traced, &right.traced}) {
        for (const TracedEdge& line : strongestTwo(*side)) {
            if (std::optional<int> near = nearbyCandidate(top.candidates, line.start)) {
                top.extras.push_back(*near);
            } else if (line.start < seedY - kSeedClearance) {
                top.extras.push_back(line.start);
            }
            if (std::optional<int> near = nearbyCandidate(bottom.candidates, line.end)) {
                bottom.extras.push_back(*near);
            } else if (line.end > seedY + kSeedClearance) {
                bottom.extras.push_back(line.end);
            }
        }
    }
    // Horizontal lines only back columns the scan has kept; an end with no candidate near it adds
    // nothing, unlike above.
    for (const std::vector<TracedEdge>* side : {&top.traced, &bottom.traced}) {
        for (const TracedEdge& line : strongestTwo(*side)) {
            if (std::optional<int> near = nearbyCandidate(left.candidates, line.start)) {
                left.extras.push_back(*near);
            }
            if (std::optional<int> near = nearbyCandidate(right.candidates, line.end)) {
                right.extras.push_back(*near);
            }
        }
    }
}

// The candidate positions of the four sides, each in ascending order.
struct Sides {
    // These are references, so the vectors must outlive this object; in searchBoxCandidates they
    // are locals that last through the bestBox call.
    const std::vector<int>& tops;
    const std::vector<int>& bottoms;
    const std::vector<int>& lefts;
    const std::vector<int>& rights;
};

struct BoxRegion {
    int seedX = 0;
    int seedY = 0;
    int width = 0;
    int height = 0;
};

// Scores every combination of one position per side that can be a box around the seed, the
// cheap size and shape tests first; the first of equally scored boxes is kept.
std::optional<PixelBox> bestBox(const PixelGrid& grid, const Sides& sides, const BoxRegion& region)
{
    const std::size_t nL = sides.lefts.size(), nR = sides.rights.size(), nT = sides.tops.size(),
                      nB = sides.bottoms.size();
    // A side's score depends on its own position and the two sides that bound it, not on the
    // opposite one. With nine positions per side, 6561 combinations need no more than 729 scores
    // for each side.
    ScoreCache topScores(nL * nR * nT), bottomScores(nL * nR * nB), leftScores(nL * nT * nB), rightScores(nR * nT * nB);
    const double regionArea = std::max(static_cast<double>(region.width) * region.height, 1.0);
    std::optional<PixelBox> best;
    double bestScore = 0;
    for (std::size_t li = 0; li < nL; ++li) {
        const int L = sides.lefts[li];
        // Scanned lines already keep their distance from the seed, so this matters mainly for the
        // region's own edge, which pickEdgeCandidates always adds.
        if (L >= region.seedX - kSeedMargin) {
            continue;
        }
        for (std::size_t ri = 0; ri < nR; ++ri) {
            const int R = sides.rights[ri];
            const int w = R - L + 1;
            if (R <= region.seedX + kSeedMargin || w < kMinBoxWidth) {
                continue;
            }
            const int insetX = edgeScoreInset(R - L);
            for (std::size_t ti = 0; ti < nT; ++ti) {
                const int T = sides.tops[ti];
                if (T >= region.seedY - kSeedMargin) {
                    continue;
                }
                for (std::size_t bi = 0; bi < nB; ++bi) {
                    const int B = sides.bottoms[bi];
                    const int h = B - T + 1;
                    if (B <= region.seedY + kSeedMargin || h < kMinBoxHeight) {
                        continue;
                    }
                    // Both directions must be close: in a 400 x 300 region a 398 x 296 box is
                    // dropped, but a 398 x 200 one goes on.
                    if (region.width - w < kRegionMargin && region.height - h < kRegionMargin) {
                        continue; // as large as the region: not a box inside it
                    }
                    const double aspect = static_cast<double>(w) / h;
                    if (aspect < 0.25 || aspect > 5.0) {
                        continue;
                    }
                    const int insetY = edgeScoreInset(B - T);
                    // Three positions combine like digits: nR = 3, nT = 2, li = 1, ri = 2, ti = 1
                    // gives (1 * 3 + 2) * 2 + 1 = 11. The factors must match the cache sizes
                    // above, or different boxes would share an entry.
                    const std::array<double, 4> scores = {
                        topScores.get((li * nR + ri) * nT + ti,
                                      [&] { return grid.edgeScore<false>(T, true, L, insetX, R); }),
                        bottomScores.get((li * nR + ri) * nB + bi,
                                         [&] {
                                             return grid.edgeScore<false>(std::min(B + 1, grid.height - 1), false, L,
                                                                          insetX, R);
                                         }),
                        leftScores.get((li * nT + ti) * nB + bi,
                                       [&] { return grid.edgeScore<true>(L, true, T, insetY, B); }),
                        rightScores.get(
                            (ri * nT + ti) * nB + bi,
                            [&] { return grid.edgeScore<true>(std::min(R + 1, grid.width - 1), false, T, insetY, B); }),
                    };
                    const ScoreSummary summary = summarise(scores);
                    if (!formsBox(summary)) {
                        continue;
                    }
                    const PixelBox box{L, T, R, B};
                    const Surroundings around = surroundingsOf(grid, box);
                    // Surroundings add up to 0.9 and clear corners up to 0.85. The area term tips
                    // near ties towards the smaller box: covering half the region costs 0.07, a
                    // fifth of it 0.028.
                    const double score = 0.95 * summary.mean + 0.4 * summary.smallest + around.fill + around.consistency
                        + cornerTermination(grid, box) - 0.14 * (static_cast<double>(w) * h) / regionArea;
                    if (!best || score > bestScore) {
                        best = box;
                        bestScore = score;
                    }
                }
            }
        }
    }
    return best;
}

} // namespace

// Lets code outside this file apply the same thresholds as bestBox.
bool edgeScoresFormBox(const std::array<double, 4>& scores)
{
    return formsBox(summarise(scores));
}

std::optional<PixelBox> RulerBoxDetector::searchBoxCandidates(int seedX, int seedY, int minX, int maxX, int minY,
                                                              int maxY) const
{
    if (!holdsSeed(seedX, seedY, minX, maxX, minY, maxY)) {
        return std::nullopt;
    }
    const int regionW = maxX - minX + 1;
    const int regionH = maxY - minY + 1;
    if (regionW < kMinRegionWidth || regionH < kMinRegionHeight) {
        return std::nullopt;
    }
    const PixelGrid g = grid();

    // Rows take seedX as the position along the line and seedY across it; columns swap the two. A
    // seed near the region's edge leaves a scan empty: minY = 0 and seedY = 10 gives rows 1 to -6.
    SideScan top, bottom, left, right;
    scanSide<false>(g, top, minY + 1, seedY - kSeedClearance, true, seedX, seedY, minX, maxX, kMinRowLength, minY);
    scanSide<false>(g, bottom, seedY + kSeedClearance, maxY - 1, false, seedX, seedY, minX, maxX, kMinRowLength, minY);
    scanSide<true>(g, left, minX + 1, seedX - kSeedClearance, true, seedY, seedX, minY, maxY, kMinColumnLength, minX);
    scanSide<true>(g, right, seedX + kSeedClearance, maxX - 1, false, seedY, seedX, minY, maxY, kMinColumnLength, minX);

    suggestExtras(top, bottom, left, right, seedY);

    // The candidates are moved away here, so suggestExtras, which reads them for all four sides,
    // must run first. The last argument gives even a side without kept lines one position to try.
    const std::vector<int> tops = pickEdgeCandidates(std::move(top.candidates), top.extras, minY);
    const std::vector<int> bottoms = pickEdgeCandidates(std::move(bottom.candidates), bottom.extras, maxY);
    const std::vector<int> lefts = pickEdgeCandidates(std::move(left.candidates), left.extras, minX);
    const std::vector<int> rights = pickEdgeCandidates(std::move(right.candidates), right.extras, maxX);

    const BoxRegion region{seedX, seedY, regionW, regionH};
    return bestBox(g, Sides{tops, bottoms, lefts, rights}, region);
}

} // namespace vq::inspection
