#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace vq::skin {

// The value maps of the four toolbar sliders. Each maps a position t on its track (0...1) to a
// value and back; the maps are piecewise so the common small values get most of the track.

struct SliderDetent {
    double value;
    double position; // sliderPosition(identifier, value)
};

// The track in button coordinates: starts 34 points in, 8 high, vertically centred, leaving
// room on the right for the value text.
QRectF sliderTrackRect(const QString& identifier, QSizeF buttonSize);

// The value at track position t (clamped to 0...1), rounded and clamped as the slider stores it.
double sliderValueAt(const QString& identifier, double t);
// The inverse: the track position of a value, in 0...1.
double sliderPosition(const QString& identifier, double value);
// Rounding and clamping of a value the slider stores (whole pixels for the stitching sliders).
double normalizedSliderValue(const QString& identifier, double value);

// The values the knob snaps to while dragged, in order.
QList<SliderDetent> sliderDetents(const QString& identifier);
// The value a double click restores; also the highlighted detent mark.
double sliderResetValue(const QString& identifier);
// How close (as a fraction of the track) the knob must come to a detent to snap.
double sliderSnapTolerance(const QString& identifier, double trackWidth);
// The detent nearest to position (the earlier one on a tie) when it lies within tolerance.
std::optional<double> nearestDetent(const QList<SliderDetent>& detents, double position, double tolerance);

// The value as the slider shows it: "10px", "4.0%", "100%".
QString sliderValueText(const QString& identifier, double value);

// Whether a stored value differs enough from the shown one to be reported: stitching sliders
// only move by whole pixels, the watermark sliders always report.
bool sliderReportsChange(const QString& identifier, double oldValue, double newValue);

} // namespace vq::skin
