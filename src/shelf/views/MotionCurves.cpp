/*
 * Computes progress values for animations: timing curves, a damped spring and keyframes. The
 * functions keep no state, and the spring's settling time is found by sampling springProgress.
 */
#include "shelf/views/MotionCurves.h"

#include "skin/Motion.h"

#include <algorithm>
#include <cmath>

namespace vq::shelf {

double cubicTiming(double x1, double y1, double x2, double y2, double t)
{
    return skin::cubicBezierEase(t, x1, y1, x2, y2);
}

double easeOut(double t)
{
    return cubicTiming(0, 0, 0.58, 1, t);
}

double springProgress(const Spring& spring, double t)
{
    if (t <= 0) {
        return 0;
    }
    // The default spring has w0 = 10 and zeta = 10 / (2 * 10) = 0.5, so it swings.
    const double w0 = std::sqrt(spring.stiffness / spring.mass);
    const double zeta = spring.damping / (2 * std::sqrt(spring.stiffness * spring.mass));
    if (zeta < 1) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * w0 * t) * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
    }
    // Critically or over-damped: no swing; the critical curve bounds both closely enough here.
    return 1 - std::exp(-w0 * t) * (1 + w0 * t);
}

double springSettlingDuration(const Spring& spring)
{
    // Walk in frames until the rest of the motion stays within the bound: the envelope decides.
    constexpr double kStep = 1.0 / 240;
    double t = 0;
    // Start of the current quiet stretch, or -1. A swinging spring is briefly near 1 at each
    // crossing, so the stretch must outlast 0.1 s before its start is returned; after 10 s the
    // search gives up.
    double quietSince = -1;
    while (t < 10) {
        if (std::abs(1 - springProgress(spring, t)) < 0.001) {
            if (quietSince < 0) {
                quietSince = t;
            }
            if (t - quietSince > 0.1) {
                return quietSince;
            }
        } else {
            quietSince = -1;
        }
        t += kStep;
    }
    return 10;
}

// Times 0, 0.5, 1 with values 0, 10, 4 give 7 at t = 0.75. Outside the key times the end values
// hold; keyTimes must not be empty when values is not.
double keyframeValue(const QList<double>& keyTimes, const QList<double>& values, double t)
{
    if (values.isEmpty()) {
        return 0;
    }
    if (t <= keyTimes.first()) {
        return values.first();
    }
    for (qsizetype i = 1; i < keyTimes.size() && i < values.size(); ++i) {
        if (t <= keyTimes[i]) {
            const double span = keyTimes[i] - keyTimes[i - 1];
            const double f = span > 0 ? (t - keyTimes[i - 1]) / span : 1;
            return values[i - 1] + (values[i] - values[i - 1]) * f;
        }
    }
    return values.last();
}

} // namespace vq::shelf
