#include "shelf/views/MotionCurves.h"

#include <algorithm>
#include <cmath>

namespace vq::shelf {

double cubicTiming(double x1, double y1, double x2, double y2, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto bezier = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // Find s with x(s) = t by bisection: the curves are monotonic in x.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (bezier(x1, x2, s) < t) {
            lo = s;
        } else {
            hi = s;
        }
    }
    return bezier(y1, y2, s);
}

double easeOut(double t)
{
    return cubicTiming(0, 0, 0.58, 1, t);
}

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
