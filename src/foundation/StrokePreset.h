#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vq::foundation {

// A named stroke width (the list itself belongs to the editor).
struct StrokePreset {
    QString label;
    double widthScale = 1.0;

    bool operator==(const StrokePreset&) const = default;
};

// The first preset whose width is within 0.01 of width; nullopt when none is.
std::optional<StrokePreset> matchingStrokePreset(const QList<StrokePreset>& presets, double width);

} // namespace vq::foundation
