/*
 * Holds one process-wide callback behind a mutex to answer whether motion should be reduced, and
 * evaluates Bezier timing curves numerically.
 */
#include "skin/Motion.h"

#include <algorithm>

#include <mutex>

namespace vq::skin {

namespace {
std::mutex& providerMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::function<bool()>& provider()
{
    static std::function<bool()> p;
    return p;
}
} // namespace

bool reducedMotion()
{
    std::function<bool()> p;
    {
        // Copied under the lock and called after its release, so a provider may itself install
        // another one without deadlocking.
        std::lock_guard lock(providerMutex());
        p = provider();
    }
    return p && p();
}

void setReducedMotionProvider(std::function<bool()> p)
{
    std::lock_guard lock(providerMutex());
    provider() = std::move(p);
}

double cubicBezierEase(double t, double x1, double y1, double x2, double y2)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto coordinate = [](double s, double a, double b) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // Solved for x by bisection: the curves are monotonic in x.
    double lo = 0, hi = 1, s = t;
    // Forty halvings narrow the interval to 2^-40; s is the curve's parameter, not its x, so y
    // must be read at s.
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (coordinate(s, x1, x2) < t) {
            lo = s;
        } else {
            hi = s;
        }
    }
    return coordinate(s, y1, y2);
}

} // namespace vq::skin
