#pragma once

#include <array>
#include <vector>

namespace vq::inspection {

// One kept row or column of a side scan; distance is how far the scanned line lies from the seed.
struct EdgeCandidate {
    int position = 0;
    double score = 0;
    int distance = 0;
};

// The same kept line with the extent of its traced edge (columns of a row, rows of a column).
struct TracedEdge {
    int position = 0;
    int start = 0;
    int end = 0;
    double score = 0;
};

// The outcome of walking along a line from a start pixel.
struct EdgeTrace {
    int end = 0;
    int hits = 0;
    int tests = 0;

    friend bool operator==(const EdgeTrace&, const EdgeTrace&) = default;
};

// Reduces one side's kept lines to at most nine positions: the extras, the strongest and the
// nearest lines after merging neighbours, and always the region's own edge (bound).
// Returned in ascending order, which is the order in which the search visits them; where two
// boxes score exactly alike the one reached first (smaller left, right, top, bottom) wins.
std::vector<int> pickEdgeCandidates(std::vector<EdgeCandidate> candidates, const std::vector<int>& extras, int bound);

// Whether four side scores make a box: all four fairly complete, or three nearly complete
// with the fourth at least partly there.
bool edgeScoresFormBox(const std::array<double, 4>& scores);

// The inset that keeps edge samples off the rounded corners of a side of the given length.
int edgeScoreInset(int length);

} // namespace vq::inspection
