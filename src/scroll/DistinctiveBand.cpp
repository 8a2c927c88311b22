/*
 * Decides whether a band of rows can be matched reliably, first by the variance of all its bytes
 * and then by how much its rows change from top to bottom.
 */
#include "scroll/DistinctiveBand.h"

#include <algorithm>

namespace vq::scroll {

bool isDistinctiveBand(int start, int rows, const SampledFrame& frame)
{
    if (rows <= 2 || start < 0 || start + rows > frame.height) {
        return false;
    }
    // Variance from integer sums: n * sum(x^2) - sum(x)^2 > 25 * n^2 is exact.
    std::int64_t sum = 0;
    std::int64_t squares = 0;
    for (int r = start; r < start + rows; ++r) {
        const std::uint8_t* bytes = frame.row(r);
        for (int i = 0; i < frame.rowBytes(); ++i) {
            sum += bytes[i];
            squares += std::int64_t(bytes[i]) * bytes[i];
        }
    }
    const std::int64_t n = std::int64_t(rows) * frame.rowBytes();
    if (n * squares - sum * sum <= 25 * n * n) {
        return false;
    }
    // Vertical stripes pass the variance test yet look the same at every offset, so rows must
    // differ as well; 5 rows compare 0 with 2 and 2 with 4.
    double largest = 0.0;
    for (int k = 2; k < rows; k += 2) {
        largest = std::max(largest, rowDifference(frame, start + k - 2, frame, start + k));
    }
    return largest > 1.5;
}

} // namespace vq::scroll
