#pragma once

#include <QFont>
#include <QString>

#include <memory>

namespace vq::island {

// A font of the island: the interface font, or its digits form, at a size and weight.
struct IslandFont {
    double size = 12;
    QFont::Weight weight = QFont::Normal;
    bool digits = false;

    static IslandFont system(double size, QFont::Weight weight) { return {size, weight, false}; }
    static IslandFont monoDigits(double size, QFont::Weight weight) { return {size, weight, true}; }
    QFont font() const;
};

// Text widths for the island's layouts, rounded up to a whole point. Layout and drawing both
// measure through the same measurer, so they agree to the point.
class IslandTextMeasurer {
public:
    virtual ~IslandTextMeasurer() = default;
    virtual double width(const QString& text, const IslandFont& font) const = 0;
};

// Measures with the fonts the drawing uses.
class QtIslandTextMeasurer final : public IslandTextMeasurer {
public:
    double width(const QString& text, const IslandFont& font) const override;
};

const IslandTextMeasurer& defaultIslandTextMeasurer();

} // namespace vq::island
