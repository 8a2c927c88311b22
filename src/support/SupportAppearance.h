#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace vq::support {

// The About, help and feedback windows are dark when the user's dark-theme preference
// (SupportSettings::darkTheme) is on, and otherwise follow the desktop's colour scheme.

bool isSupportWindowDark();

// Called when the preference changed or a window is shown again: marks the window (property
// "vorquellDark") and runs the window's own palette routine, also when there is no window yet.
void applyWindowAppearancePreference(QWidget* window, const std::function<void()>& refresh);

// Runs refresh whenever the desktop's colour scheme or the preference changes, while context lives.
void onSupportAppearanceChanged(QObject* context, std::function<void()> refresh);

} // namespace vq::support
