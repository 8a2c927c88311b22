/*
 * Settles on one scroll offset by letting the candidates back one another, so a stray offset loses
 * to a cluster of near-equal ones.
 */
#include "scroll/ScrollOffsetVote.h"

#include <cstdlib>

namespace vq::scroll {

int countSupporters(const std::vector<OffsetCandidate>& candidates, int offset)
{
    int count = 0;
    for (const OffsetCandidate& candidate : candidates) {
        count += std::abs(candidate.offset - offset) <= 4 ? 1 : 0;
    }
    return count;
}

std::optional<OffsetCandidate> voteScrollOffset(const std::vector<OffsetCandidate>& candidates, int minimumSupport,
                                                bool allowLowScoreSingle)
{
    if (candidates.empty()) {
        return std::nullopt;
    }
    OffsetCandidate best = candidates.front();
    // Each candidate also counts itself: offsets 40, 42 and 90 get support 2, 2 and 1, and the
    // lower score then decides between 40 and 42.
    int bestSupport = countSupporters(candidates, best.offset);
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const int support = countSupporters(candidates, candidates[i].offset);
        if (support > bestSupport || (support == bestSupport && candidates[i].score < best.score)) {
            best = candidates[i];
            bestSupport = support;
        }
    }
    // With minimumSupport 2, a lone candidate scoring 1.5 passes only through the flag.
    if (bestSupport >= minimumSupport || (allowLowScoreSingle && best.score < 2.0)) {
        return best;
    }
    return std::nullopt;
}

} // namespace vq::scroll
