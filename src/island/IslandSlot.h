#pragma once

#include "platform/ScreenInfo.h"

namespace vq::island {

// A slot's payload and the screen it was meant for (null: the screen under the mouse).
template <typename T>
struct IslandSlot {
    T state;
    platform::ScreenRef screen;
};

} // namespace vq::island
