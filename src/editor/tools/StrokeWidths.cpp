#include "editor/tools/StrokeWidths.h"

#include "foundation/Localized.h"

namespace vq::editor {

const QList<StrokePreset>& strokeWidthPresets()
{
    static const QList<StrokePreset> presets = {
        {localized(QStringLiteral("细")), 0.65},
        {localized(QStringLiteral("标准")), 1.0},
        {localized(QStringLiteral("粗")), 1.6},
        {localized(QStringLiteral("更粗")), 2.4},
    };
    return presets;
}

QString strokeWidthLabel(double scale)
{
    if (const auto preset = matchingStrokePreset(strokeWidthPresets(), scale)) {
        return preset->label;
    }
    return localized(QStringLiteral("标准"));
}

double nextStrokeWidth(double scale)
{
    const QList<StrokePreset>& presets = strokeWidthPresets();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (std::abs(presets[i].widthScale - scale) < 0.01) {
            return presets[(i + 1) % presets.size()].widthScale;
        }
    }
    return presets[2].widthScale;
}

} // namespace vq::editor
