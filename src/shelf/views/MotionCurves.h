#pragma once

#include <QList>

namespace vq::shelf {

// A CSS-style cubic timing curve through (0,0), (x1,y1), (x2,y2), (1,1), evaluated at t in 0...1.
double cubicTiming(double x1, double y1, double x2, double y2, double t);
double easeOut(double t); // (0, 0, 0.58, 1)

// A damped spring let go at rest from 0 towards 1: where it is t seconds later (an under-damped
// one overshoots 1 and swings back), and how long it takes to stay within 0.001 of 1.
struct Spring {
    double mass = 1;
    double stiffness = 100;
    double damping = 10;
};
double springProgress(const Spring& spring, double t);
double springSettlingDuration(const Spring& spring);

// Linear interpolation of values at keyTimes (ascending, 0...1) at progress t.
double keyframeValue(const QList<double>& keyTimes, const QList<double>& values, double t);

} // namespace vq::shelf
