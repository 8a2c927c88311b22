#pragma once

class QWidget;

namespace vq::skin {

// Fades a window (its window opacity) or a view inside a window to alpha over duration seconds
// on the program's clock, easing in and out. A view fades through its graphics effect: an
// opacity effect added for the purpose, or the view's own DropShadowEffect, which then keeps
// its shadow. A view with another kind of effect is not faded (Qt allows one effect per widget
// and replacing it would delete the view's own). A new fade of the same widget replaces the
// running one; with reduced motion, or a duration of 0, the alpha is set at once. The fade stops
// by itself when the widget goes away.
void animateAlpha(QWidget* widget, double duration, double alpha);

// The widget's current alpha as animateAlpha sees it (1 when never faded).
double currentAlpha(const QWidget* widget);

} // namespace vq::skin
