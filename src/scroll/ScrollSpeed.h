#pragma once

#include <array>

namespace vq::scroll {

// What each automatic-scrolling speed means, by speed index 0 (slowest) to 3.
struct SpeedRow {
    double multiplier; // what the preference stores
    double share; // of the region's height per step
    double cap; // points
    double floor; // points
    int ticks; // wheel ticks per step under the pointer
    int tickIntervalMs;
    int settleMs; // after a step, before the frame is grabbed
    int retryMs; // after a refused frame, before the second try
};

const SpeedRow& speedRow(int index); // index clamped to 0..3

// The most of its own height a region is ever scrolled by in one step.
inline constexpr double kLargestShare = 0.75;

// One step for a region of height points: its share, capped, then raised to the floor, but
// never more than kLargestShare of the height.
double stepPoints(int index, double height);
// After a miss the step shrinks so that the next frame still overlaps the last one.
double reducedStep(double step, int misses);
// The size of each tick of the train (at least 10 points, halves away from zero).
int tickPoints(int index, double step);
// The single wheel event's amount (at least 18 points, halves away from zero).
int singleEventPoints(double reduced);

} // namespace vq::scroll
