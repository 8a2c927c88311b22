#pragma once

#include <functional>

namespace vq {

// Whether animations should take their still variant (the desktop's reduced-motion setting, the
// program's preference, or no compositor). Until the desktop-settings service exists the
// answer comes from a provider the program installs; without one, motion is allowed.
bool reducedMotion();
void setReducedMotionProvider(std::function<bool()> provider);

// The cubic Bezier timing curve through (0,0), (x1,y1), (x2,y2), (1,1): y at progress t (clamped
// to 0...1).
double cubicBezierEase(double t, double x1, double y1, double x2, double y2);

} // namespace vq
