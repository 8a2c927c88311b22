#pragma once

#include <QString>

namespace vq::skin {

// The state a toolbar button's background depends on.
struct HUDButtonState {
    bool enabled = true;
    bool hot = false; // the pointer is inside
    bool active = false; // the tool or mode is on
    bool highlighted = false; // the mouse is down on the button
    bool draggingSlider = false;
};

// The background fill and border of a button: white at these alphas. Width 0 means no border.
struct HUDButtonAppearance {
    double backgroundAlpha = 0;
    double borderAlpha = 0;
    double borderWidth = 0;

    bool operator==(const HUDButtonAppearance&) const = default;
};

HUDButtonAppearance hudButtonAppearance(const QString& identifier, const HUDButtonState& state);

// The corner radius of the button's rounded shape: 8 for the mask buttons, else 10.
double hudButtonCornerRadius(const QString& identifier);

} // namespace vq::skin
