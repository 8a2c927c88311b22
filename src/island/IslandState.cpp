/*
 * Holds the rules behind the island's states: how they compare, which of them take clicks, how
 * picked colours are kept, and how numbers become text. The comparisons matter beyond equality,
 * because the view ignores a new state that equals its current one.
 */
#include "island/IslandState.h"

#include "foundation/Localized.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vq::island {

IslandInspectorCopyTarget colorTarget(inspection::ColorCopyFormat format)
{
    // Relies on both enums giving the three colour formats the same numbers.
    return static_cast<IslandInspectorCopyTarget>(static_cast<quint8>(format));
}

bool isSizeTarget(IslandInspectorCopyTarget target)
{
    return static_cast<quint8>(target) >= 3;
}

void IslandInspectorData::insertColor(const inspection::SampleColor& color)
{
    // Removing before prepending keeps the list free of duplicates: picking C again in [A, B, C]
    // gives [C, A, B].
    colors.removeAll(color);
    colors.prepend(color);
    if (colors.size() > kMaximumColors) {
        colors.resize(kMaximumColors);
    }
    selectedIndex = 0;
}

inspection::SampleColor IslandInspectorData::selectedColor() const
{
    // An index past the end reads the last colour: 7 with three colours gives entry 2.
    return colors.at(std::clamp(selectedIndex, 0, int(colors.size()) - 1));
}

bool IslandToastKind::operator==(const IslandToastKind& o) const
{
    if (kind != o.kind) {
        return false;
    }
    // Only the field belonging to the kind is compared; the others carry no meaning for it.
    switch (kind) {
    case copiedColor:
        return color == o.color;
    case shelfPause:
        return paused == o.paused;
    case symbol:
        return symbolName == o.symbolName;
    case plain:
        return true;
    }
    return true;
}

bool CountdownState::operator==(const CountdownState& o) const
{
    // A progress step under 0.004 counts as equal, so 0.500 and 0.503 match while 0.505 differs.
    return remaining == o.remaining && total == o.total && actionText == o.actionText
        && std::abs(progress - o.progress) < 0.004;
}

bool isInteractiveState(const IslandState& state)
{
    if (const auto* toast = stateAs<ToastState>(state)) {
        return toast->kind.kind == IslandToastKind::copiedColor;
    }
    return !std::holds_alternative<HiddenState>(state) && !std::holds_alternative<BeckonState>(state);
}

QString roundedInteger(double value)
{
    const double r = std::round(value); // halves away from zero
    // Out-of-range or non-finite values are written as 0 rather than overflowing.
    if (!std::isfinite(r) || std::abs(r) >= 9.2e18) {
        return QStringLiteral("0");
    }
    return QString::number(static_cast<qint64>(r));
}

QString sizePairText(double width, double height)
{
    return roundedInteger(width) + QStringLiteral(" × ") + roundedInteger(height);
}

QString pixelSizeText(double width, double height)
{
    return sizePairText(width, height) + QStringLiteral(" px");
}

QString framesText(int frames)
{
    return frames == 1 ? foundation::localized(QStringLiteral("1 帧"))
                       : foundation::localized(QStringLiteral("{0} 帧"), {frames});
}

std::optional<QString> logicalSizeText(double width, double height, double scale)
{
    // The negated test also rejects a NaN scale. At scale 2, 2880 by 1800 becomes "1440 × 900 pt".
    if (!(scale > 1.01)) {
        return std::nullopt;
    }
    return sizePairText(width / scale, height / scale) + QStringLiteral(" pt");
}

} // namespace vq::island
