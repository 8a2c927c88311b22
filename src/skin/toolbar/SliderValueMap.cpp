/*
 * Converts between a slider's position, 0 to 1 along its track, and the value it stands for, and
 * supplies each slider's track, snap points, reset value and text. The curves have two pieces and
 * give small values a larger share of the track. sliderValueAt and sliderPosition undo each other
 * apart from clamping and rounding, so a change to one curve needs the same change in the other.
 * sliderDetents gets its positions from sliderPosition, and nearestDetent compares them with a
 * given position within a tolerance such as the one from sliderSnapTolerance. An unknown
 * identifier gets a linear 0 to 1 mapping.
 */
#include "skin/toolbar/SliderValueMap.h"

#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace vq::skin {

namespace {

enum class Slider { wmMargin, wmSize, stitchGap, stitchBorder, none };

Slider slider(const QString& identifier)
{
    if (identifier == QLatin1String("wmMargin")) {
        return Slider::wmMargin;
    }
    if (identifier == QLatin1String("wmSize")) {
        return Slider::wmSize;
    }
    if (identifier == QLatin1String("stitchGap")) {
        return Slider::stitchGap;
    }
    if (identifier == QLatin1String("stitchBorder")) {
        return Slider::stitchBorder;
    }
    return Slider::none;
}

// The knee is the value where the two pieces of a curve meet, at position 0.5 for the margin and
// 0.35 for the size. Literals in the formulas depend on these constants and must change with them:
// 0.075 is 0.08 - 0.005 (0.15 is twice that), 1.1 is 1.5 - 0.4 and 8.5 is 10 - 1.5.
constexpr double kMarginKnee = 0.08, kMarginLow = 0.005, kMarginHigh = 0.25;
constexpr double kSizeKnee = 1.5, kSizeLow = 0.4, kSizeHigh = 10.0;

// Whole pixels, halves away from zero (std::round), within the bounds.
double roundedPixels(double value, double high)
{
    return std::clamp(std::round(value), 0.0, high);
}

} // namespace

QRectF sliderTrackRect(const QString& identifier, QSizeF buttonSize)
{
    double right = 56;
    switch (slider(identifier)) {
    case Slider::wmMargin:
        right = 58;
        break;
    case Slider::wmSize:
        right = 62;
        break;
    default:
        break;
    }
    // The track starts 34 from the left and leaves the right part free: a wmSize button 200 wide
    // gets 200 - 34 - 62 = 104. A button that is too narrow still gets a width of 1.
    const double width = std::max(buttonSize.width() - 34 - right, 1.0);
    return {34, (buttonSize.height() - 8) / 2, width, 8};
}

double normalizedSliderValue(const QString& identifier, double value)
{
    switch (slider(identifier)) {
    case Slider::stitchGap:
        return roundedPixels(value, 80);
    case Slider::stitchBorder:
        return roundedPixels(value, 120);
    case Slider::wmMargin:
        return std::clamp(value, kMarginLow, kMarginHigh);
    case Slider::wmSize:
        return std::clamp(value, kSizeLow, kSizeHigh);
    case Slider::none:
        break;
    }
    return value;
}

double sliderValueAt(const QString& identifier, double t)
{
    // The finite check comes first because std::clamp would pass a NaN through.
    t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
    double value = t;
    switch (slider(identifier)) {
    case Slider::stitchGap:
        // The first half covers 0 to 20 pixels and the second 20 to 80: 0.75 gives 20 + 120 * 0.25
        // = 50, which sliderPosition turns back into 0.5 + 0.5 * 30 / 60 = 0.75.
        value = t <= 0.5 ? 40 * t : 20 + 120 * (t - 0.5);
        break;
    case Slider::stitchBorder:
        value = t <= 0.5 ? 60 * t : 30 + 180 * (t - 0.5);
        break;
    case Slider::wmMargin:
        // 2 * t - 1 stretches the upper half to 0 to 1, and the exponent above 1 makes the value
        // rise slowly just after the knee.
        value =
            t <= 0.5 ? kMarginLow + 0.15 * t : kMarginKnee + (kMarginHigh - kMarginKnee) * std::pow(2 * t - 1, 1.35);
        break;
    case Slider::wmSize:
        // Position 0.35 gives 0.4 + 1.1 = 1.5, the knee, and position 1 gives 1.5 + 8.5 = 10.
        value = t <= 0.35 ? kSizeLow + 1.1 * t / 0.35 : kSizeKnee + 8.5 * std::pow((t - 0.35) / 0.65, 1.45);
        break;
    case Slider::none:
        break;
    }
    return normalizedSliderValue(identifier, value);
}

double sliderPosition(const QString& identifier, double v)
{
    // Infinity also lands at 0, whereas a finite value beyond the upper bound lands at 1.
    if (!std::isfinite(v)) {
        return 0;
    }
    switch (slider(identifier)) {
    case Slider::wmMargin:
        if (v < kMarginLow) {
            return 0;
        }
        v = std::min(v, kMarginHigh);
        if (v <= kMarginKnee) {
            return 0.5 * (v - kMarginLow) / 0.075;
        }
        return 0.5 + 0.5 * std::pow((v - kMarginKnee) / (kMarginHigh - kMarginKnee), 1 / 1.35);
    case Slider::wmSize:
        if (v < kSizeLow) {
            return 0;
        }
        v = std::min(v, kSizeHigh);
        if (v <= kSizeKnee) {
            return 0.35 * (v - kSizeLow) / 1.1;
        }
        return 0.35 + 0.65 * std::pow((v - kSizeKnee) / 8.5, 1 / 1.45);
    case Slider::stitchGap: {
        const double n = std::round(v);
        if (n < 0) {
            return 0;
        }
        // n is whole, so this means 80 or more, the end of the range.
        if (n > 79) {
            return 1;
        }
        return n <= 20 ? 0.5 * n / 20 : 0.5 + 0.5 * (n - 20) / 60;
    }
    case Slider::stitchBorder: {
        const double n = std::round(v);
        if (n < 0) {
            return 0;
        }
        if (n > 119) {
            return 1;
        }
        return n <= 30 ? 0.5 * n / 30 : 0.5 + 0.5 * (n - 30) / 90;
    }
    case Slider::none:
        break;
    }
    return std::clamp(v, 0.0, 1.0);
}

QList<SliderDetent> sliderDetents(const QString& identifier)
{
    QList<double> values;
    switch (slider(identifier)) {
    case Slider::stitchGap:
        values = {0, 10, 20, 40};
        break;
    case Slider::stitchBorder:
        values = {0, 12, 24, 48};
        break;
    case Slider::wmMargin:
        values = {0.02, 0.04, 0.06};
        break;
    case Slider::wmSize:
        values = {1.0};
        break;
    case Slider::none:
        break;
    }
    QList<SliderDetent> detents;
    for (double value : values) {
        // For a stitch gap of 40 the position is 0.5 + 0.5 * 20 / 60, about 0.667.
        detents.append({value, sliderPosition(identifier, value)});
    }
    return detents;
}

double sliderResetValue(const QString& identifier)
{
    switch (slider(identifier)) {
    case Slider::wmMargin:
        return 0.04;
    case Slider::stitchGap:
        return 10;
    case Slider::stitchBorder:
        return 0;
    case Slider::wmSize:
    case Slider::none:
        break;
    }
    return 1.0;
}

double sliderSnapTolerance(const QString& identifier, double trackWidth)
{
    const double grip = slider(identifier) == Slider::wmSize ? 2.6 : 2.2;
    // Turns a grip in track units into a fraction of the track: 2.6 on a track of 104 gives 0.025.
    // The cap of 0.048 takes over on short tracks, below about 46 for a grip of 2.2.
    return std::min(grip / std::max(trackWidth, 1.0), 0.048);
}

std::optional<double> nearestDetent(const QList<SliderDetent>& detents, double position, double tolerance)
{
    const SliderDetent* best = nullptr;
    for (const SliderDetent& detent : detents) {
        // The strict comparison keeps the earlier detent when two are equally near.
        if (!best || std::abs(detent.position - position) < std::abs(best->position - position)) {
            best = &detent;
        }
    }
    if (!best || std::abs(best->position - position) > tolerance) {
        return std::nullopt;
    }
    return best->value;
}

QString sliderValueText(const QString& identifier, double value)
{
    switch (slider(identifier)) {
    case Slider::stitchGap:
    case Slider::stitchBorder:
        // Normalizing rounds before the integer conversion, which alone would cut 9.7 down to 9
        // instead of showing 10px.
        return QStringLiteral("%1px").arg(qint64(normalizedSliderValue(identifier, value)));
    case Slider::wmMargin:
        return QString::asprintf("%.1f%%", 100 * std::clamp(value, kMarginLow, kMarginHigh));
    case Slider::wmSize:
        return QString::asprintf("%.0f%%", 100 * std::clamp(value, kSizeLow, kSizeHigh));
    case Slider::none:
        break;
    }
    return {};
}

bool sliderReportsChange(const QString& identifier, double oldValue, double newValue)
{
    const Slider s = slider(identifier);
    if (s == Slider::stitchGap || s == Slider::stitchBorder) {
        // Normalized pixel values are whole, so steps that round to the same pixel count as no
        // change. Other sliders report even an equal value.
        return std::abs(newValue - oldValue) > 0.1;
    }
    return true;
}

} // namespace vq::skin
