#include "scroll/ScrollMatcher.h"

#include "scroll/DistinctiveBand.h"
#include "scroll/SampledFrame.h"
#include "scroll/ScrollMatchVerification.h"
#include "scroll/ScrollOffsetVote.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace vq::scroll {

namespace {

constexpr int kMaxAnchors = 7;

// Anchor bands are cut to this geometry, by frame height.
struct BandGeometry {
    int height; // b
    int plainStep; // how far the next band starts after one that is not distinctive
    int neighbourhood; // n: positions this close to the best one do not count as a rival
};

BandGeometry bandGeometry(int h)
{
    if (h >= 384) {
        return {48, 24, 18};
    }
    if (h >= 160) {
        const int b = h / 8;
        return {b, b / 2, b < 36 ? b / 2 : 18};
    }
    return {20, 10, 10};
}

// True when the middle rows of both frames are all but equal: nothing scrolled.
bool didNotMove(int h, const SampledFrame& a, const SampledFrame& b)
{
    const int s0 = h / 5;
    const int s1 = std::max(4 * h / 5, s0 + 1);
    const int step = s1 - s0 >= 32 ? (s1 - s0) / 32 : 1;
    std::int64_t total = 0;
    int largest = 0;
    int rows = 0;
    for (int r = s0; r < s1; r += step) {
        const int difference = rowDifferenceSum(a, r, b, r);
        total += difference;
        largest = std::max(largest, difference);
        ++rows;
    }
    if (rows == 0) {
        return false;
    }
    const double mean = double(total) / (double(rows) * double(a.rowBytes()));
    return mean < 0.15 && double(largest) / double(a.rowBytes()) < 2.0;
}

// Rows at one edge that are the same in both frames and drawn (a bar with text or icons, not a
// flat margin): a header or footer that stays while the page scrolls under it. The page rows
// that scroll under such a bar are hidden there, so anchors are cut and looked for between the
// bars; a bar taller than the scroll step would otherwise hide where every anchor went.
int stillBar(const SampledFrame& a, const SampledFrame& b, bool top)
{
    const int h = a.height;
    const int limit = (45 * h) / 100;
    int rows = 0;
    while (rows < limit) {
        const int r = top ? rows : h - 1 - rows;
        if (rowDifference(a, r, b, r) >= 1.0 || changedSamples(a, r, b, r, 12) != 0) {
            break;
        }
        ++rows;
    }
    if (rows < 8 || !isDistinctiveBand(top ? 0 : h - rows, rows, a)) {
        return 0;
    }
    return rows;
}

// The rows of the frames that scroll: between the still bars.
struct Body {
    int top = 0;
    int height = 0;
};

// Start rows of the textured bands of the previous frame's body, at most seven spread over all found.
std::vector<int> anchorRows(const Body& body, const BandGeometry& band, const SampledFrame& a)
{
    const int h = body.height;
    const int first = body.top + h / 6;
    const int lastStart = std::max(body.top + h - band.height - h / 12, first);
    std::vector<int> anchors;
    int start = first;
    do {
        if (isDistinctiveBand(start, band.height, a)) {
            anchors.push_back(start);
            start += band.height;
        } else {
            start += band.plainStep;
        }
    } while (start <= lastStart);

    if (anchors.size() > std::size_t(kMaxAnchors)) {
        std::vector<int> spread;
        const int count = int(anchors.size());
        for (int j = 0; j < kMaxAnchors; ++j) {
            spread.push_back(anchors[std::size_t((j * (count - 1)) / (kMaxAnchors - 1))]);
        }
        anchors = spread;
    }
    return anchors;
}

struct Candidates {
    std::vector<OffsetCandidate> strong;
    std::vector<OffsetCandidate> weak;
};

// Slides the anchor band (every second row of it) over every upward position of the new frame's
// body (from row top) and keeps its best position when that one stands out from the rest and
// from no movement.
void searchAnchor(int y, int top, const BandGeometry& band, const SampledFrame& a, const SampledFrame& b,
                  Candidates& out)
{
    const int k = (std::max(band.height, 2) - 1) / 2;
    const int samples = k + 1;
    // Scores are kept as integer sums over the band; one divisor turns them into means.
    // Positions above top are never the best nor the rival: they score as worst.
    std::vector<std::int64_t> totals(std::size_t(y) + 1, std::numeric_limits<std::int64_t>::max());
    for (int p = top; p <= y; ++p) {
        std::int64_t total = 0;
        for (int i = 0; i <= k; ++i) {
            total += rowDifferenceSum(a, y + 2 * i, b, p + 2 * i);
        }
        totals[std::size_t(p)] = total;
    }
    const double divisor = double(samples) * double(a.rowBytes());

    int bestPosition = top;
    for (int p = top + 1; p <= y; ++p) {
        if (totals[std::size_t(p)] < totals[std::size_t(bestPosition)]) {
            bestPosition = p;
        }
    }
    const int offset = y - bestPosition;
    if (offset < 4) {
        return;
    }
    std::int64_t secondTotal = std::numeric_limits<std::int64_t>::max();
    for (int p = top; p <= y; ++p) {
        if (std::abs(p - bestPosition) > band.neighbourhood) {
            secondTotal = std::min(secondTotal, totals[std::size_t(p)]);
        }
    }
    if (secondTotal == std::numeric_limits<std::int64_t>::max()) {
        return;
    }
    const double best = double(totals[std::size_t(bestPosition)]) / divisor;
    const double second = double(secondTotal) / divisor;
    const double zero = double(totals[std::size_t(y)]) / divisor;

    const bool strong = best < 24.0
        && (second >= best + 6.0
            || (best < 3.0 && second >= std::max(2.5 * best + 1.2, 1.8) && zero >= std::max(2.0 * best + 1.0, 1.5)));
    if (strong) {
        out.strong.push_back({offset, best});
    } else if (best < 1.0 && second >= best + 0.08 && zero >= 1.5) {
        out.weak.push_back({offset, best});
    }
}

struct VerifiedCandidate {
    ScrollMatch match;
    int supporters;
    double voteScore;
};

// Clearly lower aligned difference wins; within 0.3 of each other, more support, then the lower vote score.
bool isPreferred(const VerifiedCandidate& candidate, const VerifiedCandidate& best)
{
    const double md = candidate.match.meanDifference;
    const double bestMd = best.match.meanDifference;
    if (std::abs(md - bestMd) > 0.3) {
        return md < bestMd;
    }
    return candidate.supporters > best.supporters
        || (candidate.supporters == best.supporters && candidate.voteScore < best.voteScore);
}

// The offset the anchors of body agree on, verified against the whole overlap.
std::optional<ScrollMatch> matchInBody(const Body& body, const SampledFrame& a, const SampledFrame& b)
{
    const int h = a.height;
    const BandGeometry band = bandGeometry(body.height);
    Candidates candidates;
    for (const int y : anchorRows(body, band, a)) {
        searchAnchor(y, body.top, band, a, b, candidates);
    }

    // Between bars found still, they are the least the header and footer can be.
    const int knownFooter = h - body.top - body.height;
    const auto verify = [&](int offset, double tolerance) {
        return verifyScrollMatch(offset, h, a, b, tolerance, body.top, knownFooter);
    };

    if (const auto voted = voteScrollOffset(candidates.strong, 2, false)) {
        if (const auto match = verify(voted->offset, 14.0)) {
            return match;
        }
    }

    std::vector<VerifiedCandidate> verified;
    if (const auto voted = voteScrollOffset(candidates.weak, 2, false)) {
        if (const auto match = verify(voted->offset, 5.0)) {
            verified.push_back({*match, countSupporters(candidates.weak, voted->offset), voted->score});
        }
    }
    if (const auto voted = voteScrollOffset(candidates.strong, 2, true)) {
        if (const auto match = verify(voted->offset, 9.0)) {
            verified.push_back({*match, countSupporters(candidates.strong, voted->offset), voted->score});
        }
    }
    if (verified.empty()) {
        const auto voted = voteScrollOffset(candidates.weak, 1, false);
        if (voted && voted->score < 0.35) {
            if (const auto match = verify(voted->offset, 0.8)) {
                verified.push_back({*match, 1, voted->score});
            }
        }
    }
    if (verified.empty()) {
        return std::nullopt;
    }
    const VerifiedCandidate* best = &verified.front();
    for (const VerifiedCandidate& candidate : verified) {
        if (&candidate != best && isPreferred(candidate, *best)) {
            best = &candidate;
        }
    }
    return best->match;
}

} // namespace

std::optional<ScrollMatch> findScrollMatch(const QImage& previous, const QImage& next)
{
    if (previous.size() != next.size() || previous.width() < 48 || previous.height() < 96) {
        return std::nullopt;
    }
    const SampledFrame a = sampleColumns(previous);
    const SampledFrame b = sampleColumns(next);
    const int h = a.height;

    if (didNotMove(h, a, b)) {
        return std::nullopt;
    }
    if (auto match = matchInBody(Body{0, h}, a, b)) {
        return match;
    }
    // Fixed bars taller than the scroll hide where the anchors went: look again between them.
    const int top = stillBar(a, b, true);
    const int bottom = stillBar(a, b, false);
    if ((top == 0 && bottom == 0) || h - top - bottom < 48) {
        return std::nullopt;
    }
    return matchInBody(Body{top, h - top - bottom}, a, b);
}

} // namespace vq::scroll
