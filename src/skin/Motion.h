#pragma once

#include <functional>

namespace vq {

// Whether animations should take their still variant (the desktop's reduced-motion setting, the
// program's preference, or no compositor). Until the desktop-settings service exists the
// answer comes from a provider the program installs; without one, motion is allowed.
bool reducedMotion();
void setReducedMotionProvider(std::function<bool()> provider);

} // namespace vq
