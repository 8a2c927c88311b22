#pragma once

class QWidget;

namespace vq::foundation {

// True when the widget (or, without one, the application) is drawn in a dark appearance:
// its palette's window colour is dark.
bool isDarkAppearance(const QWidget* widget);

} // namespace vq::foundation
