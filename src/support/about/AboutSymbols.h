#pragma once

namespace vq::support {

// Registers the symbols of the About window's buttons (once; main thread).
void registerAboutSymbols();

} // namespace vq::support
