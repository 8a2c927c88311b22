#pragma once

namespace vq::scroll {

// How two consecutive frames of equal size line up. Rows count from the top edge of a frame.
struct ScrollMatch {
    // Rows the content moved up: the previous frame's row r + offset shows what the new frame
    // shows at row r. Never below 4 when it comes from the matcher.
    int offset = 0;
    // Fixed bars that did not scroll, at the top and bottom of both frames; 0 when absent.
    int headerHeight = 0;
    int footerHeight = 0;
    // Mean absolute difference per colour byte (0 to 255) of the aligned rows; ranks candidates.
    double meanDifference = 0.0;
    // How far above the bottom of the previous frame's body the old and new rows are joined;
    // 0 joins at that bottom.
    int joinDepth = 0;

    friend bool operator==(const ScrollMatch&, const ScrollMatch&) = default;
};

} // namespace vq::scroll
