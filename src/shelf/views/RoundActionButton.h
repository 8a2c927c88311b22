#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace vq::shelf {

// What a round shelf button is drawn from that its owner and the effects engine write (the
// button carries these fields itself).
struct RoundButtonState {
    bool dark = false;
    bool hot = false;
    bool highlightUndo = false;
    bool compactMinusStyle = false;
    bool pickerActive = false;
    bool pickerOptionStyle = false;
    double plusBackingBlend = 0;
    double plusRotateBlend = 0;
    double plusTintBlend = 0;
    double plusLandFlashAlpha = 0;
    double plusLandRimAlpha = 0;
    double manageUndoRotation = 0;
    double manageUndoBreath = 0.92;
};

// Everything a round shelf button shows.
struct RoundButtonLook : RoundButtonState {
    QString symbol; // "plus" and "ellipsis" are drawn by hand; other names come from the registry
    bool highlighted = false; // pressed
    double pulseAlpha = 0;
};

void drawRoundActionButton(QPainter& painter, const RoundButtonLook& look, const QSizeF& size);

// The effect scale a button takes when asked for requested while at current: values within
// 0.0005 of 1 snap to exactly 1; changes of 0.0004 or less are ignored (nullopt), except a
// snap back to exactly 1.
std::optional<double> snapFxScale(double current, double requested);

// The brightness of the pulse ring elapsed seconds after it started (0 once it has ended).
double pulseAlphaAt(double elapsed);
inline constexpr double kPulseDuration = 0.55;

} // namespace vq::shelf
