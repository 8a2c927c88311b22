#pragma once

#include "island/IslandState.h"
#include "platform/ScreenInfo.h"

#include <optional>

namespace vq::app {

class ShellPeers;

// The colour picked last, with the format it was copied in and its screen; the island's format
// button copies it again in the next format.
class ColorSampling final {
public:
    struct SampledColor {
        island::SampleColor color;
        island::ColorCopyFormat format = island::ColorCopyFormat::hex;
        platform::ScreenRef screen;
    };

    explicit ColorSampling(ShellPeers& peers) : m_peers(peers) {}

    const std::optional<SampledColor>& last() const { return m_last; }
    void setLast(const SampledColor& sampled) { m_last = sampled; }
    // Copies the last colour in the next format (hex, rgb, hsl) and confirms it on the island.
    void cycleFormat();

private:
    ShellPeers& m_peers;
    std::optional<SampledColor> m_last;
};

} // namespace vq::app
