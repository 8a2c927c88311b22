/*
 * Turns scored line positions into a short ascending list without duplicates. Neighbouring
 * candidates are merged first; then the extras, the strongest, the nearest and the bound are added
 * in that order, so earlier groups get the limited room first. Only the picked candidates are
 * subject to that limit.
 */
#include "inspection/BoxCandidates.h"

#include <algorithm>
#include <cstdlib>

namespace vq::inspection {

namespace {

constexpr int kMergeDistance = 4;
constexpr int kStrongest = 6;
constexpr int kNearest = 2;
// Tested before each insert, so picks can bring the set to 8, and the bound may then make it 9.
constexpr std::size_t kRoomBeforeInsert = 7; // insert while the set holds 7 positions or fewer

void insertPosition(std::vector<int>& set, int position)
{
    if (std::find(set.begin(), set.end(), position) == set.end()) {
        set.push_back(position);
    }
}

} // namespace

std::vector<int> pickEdgeCandidates(std::vector<EdgeCandidate> candidates, const std::vector<int>& extras, int bound)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const EdgeCandidate& a, const EdgeCandidate& b) { return a.position < b.position; });
    // Close lines are one edge seen twice (both sides of a 1 px border, say): keep the stronger.
    std::vector<EdgeCandidate> merged;
    for (const EdgeCandidate& candidate : candidates) {
        // The comparison is with the line kept last, not with the previous candidate: at equal
        // scores 10, 14 and 18 give 10 and 18, but if 14 is stronger it replaces 10 and then
        // absorbs 18.
        if (!merged.empty() && std::abs(candidate.position - merged.back().position) <= kMergeDistance) {
            if (candidate.score > merged.back().score) {
                merged.back() = candidate;
            }
        } else {
            merged.push_back(candidate);
        }
    }

    std::vector<int> set;
    for (int extra : extras) {
        insertPosition(set, extra);
    }
    const auto insertFirst = [&](std::size_t count) {
        for (std::size_t i = 0; i < std::min(count, merged.size()); ++i) {
            if (set.size() <= kRoomBeforeInsert) {
                insertPosition(set, merged[i].position);
            }
        }
    };
    std::stable_sort(merged.begin(), merged.end(),
                     [](const EdgeCandidate& a, const EdgeCandidate& b) { return a.score > b.score; });
    insertFirst(kStrongest);
    // Being stable, this sort leaves the stronger line first among equal distances.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const EdgeCandidate& a, const EdgeCandidate& b) { return a.distance < b.distance; });
    insertFirst(kNearest);
    insertPosition(set, bound);

    std::sort(set.begin(), set.end());
    return set;
}

} // namespace vq::inspection
