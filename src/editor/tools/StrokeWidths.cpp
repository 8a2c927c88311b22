/*
 * Holds the table of stroke widths and finds a scale's label and its successor in it.
 */
#include "editor/tools/StrokeWidths.h"

#include "foundation/Localized.h"

namespace vq::editor {

const QList<foundation::StrokePreset>& strokeWidthPresets()
{
    // The labels are localised on the first call and then kept, so a later language change does
    // not reach them.
    static const QList<foundation::StrokePreset> presets = {
        {foundation::localized(QStringLiteral("细")), 0.65},
        {foundation::localized(QStringLiteral("标准")), 1.0},
        {foundation::localized(QStringLiteral("粗")), 1.6},
        {foundation::localized(QStringLiteral("更粗")), 2.4},
    };
    return presets;
}

QString strokeWidthLabel(double scale)
{
    if (const auto preset = foundation::matchingStrokePreset(strokeWidthPresets(), scale)) {
        return preset->label;
    }
    return foundation::localized(QStringLiteral("标准"));
}

double nextStrokeWidth(double scale)
{
    const QList<foundation::StrokePreset>& presets = strokeWidthPresets();
    // Scales are compared with a tolerance because they are doubles. 2.4 is at index 3, and (3 +
    // 1) % 4 wraps to 0.65.
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (std::abs(presets[i].widthScale - scale) < 0.01) {
            return presets[(i + 1) % presets.size()].widthScale;
        }
    }
    return presets[2].widthScale;
}

} // namespace vq::editor
