/*
 * Finds a stroke preset by width.
 */
#include "foundation/StrokePreset.h"

#include <cmath>

namespace vq::foundation {

std::optional<StrokePreset> matchingStrokePreset(const QList<StrokePreset>& presets, double width)
{
    for (const StrokePreset& preset : presets) {
        // With a preset of 1.5, a width of 1.504 matches and 1.52 does not.
        if (std::abs(preset.widthScale - width) < 0.01) {
            return preset;
        }
    }
    return std::nullopt;
}

} // namespace vq::foundation
