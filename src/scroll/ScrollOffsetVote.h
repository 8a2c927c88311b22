#pragma once

#include <optional>
#include <vector>

namespace vq::scroll {

// An offset proposed by one anchor band, with the row difference of its best position.
struct OffsetCandidate {
    int offset = 0;
    double score = 0.0;
};

// How many candidates lie within 4 rows of offset.
int countSupporters(const std::vector<OffsetCandidate>& candidates, int offset);

// The candidate with the most supporters (ties: the strictly lower score, else the earlier one).
// Nothing unless it has at least minimumSupport supporters, or allowLowScoreSingle is set and
// its score is below 2.
std::optional<OffsetCandidate> voteScrollOffset(const std::vector<OffsetCandidate>& candidates, int minimumSupport,
                                                bool allowLowScoreSingle);

} // namespace vq::scroll
