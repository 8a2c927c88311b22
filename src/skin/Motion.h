#pragma once

#include <functional>

namespace vq::skin {

// Whether animations should take their still variant: the desktop's reduced-motion setting, read
// at every use through a provider the program installs at launch (tests install their own);
// without one, motion is allowed. Whether a compositor shows fades is asked of Compositing.
bool reducedMotion();
void setReducedMotionProvider(std::function<bool()> provider);

// The cubic Bezier timing curve through (0,0), (x1,y1), (x2,y2), (1,1): y at progress t (clamped
// to 0...1).
double cubicBezierEase(double t, double x1, double y1, double x2, double y2);

} // namespace vq::skin
