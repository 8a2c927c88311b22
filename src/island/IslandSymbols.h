#pragma once

namespace vq::island {

// Puts every symbol the island may be asked to show into the program's registry: the toasts
// share the menu's pictures (a display, an eye, the wind) and warn with two of their own.
// Idempotent; main thread. The island calls it before it draws its first symbol, so nothing
// depends on a menu or the shelf having drawn first.
void registerIslandSymbols();

} // namespace vq::island
