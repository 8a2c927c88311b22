#include "shelf/views/MotionCurves.h"

#include "skin/Motion.h"

#include <algorithm>
#include <cmath>

namespace vq::shelf {

double cubicTiming(double x1, double y1, double x2, double y2, double t)
{
    return cubicBezierEase(t, x1, y1, x2, y2);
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
