/*
 * Joins the dark-theme preference and the desktop's scheme into one answer, stamps it on a window
 * and reruns the window's palette routine when either source changes.
 */
#include "support/SupportAppearance.h"

#include "platform/DesktopAppearance.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "support/SupportSettings.h"

#include <QWidget>

namespace vq::support {

bool isSupportWindowDark()
{
    return platform::service<platform::Preferences>().boolValue(SupportSettings::darkTheme.key)
        || platform::service<platform::DesktopAppearance>().prefersDark();
}

void applyWindowAppearancePreference(QWidget* window, const std::function<void()>& refresh)
{
    if (window) {
        // Set before refresh runs, so a palette routine that reads the property sees the new
        // value.
        window->setProperty("vorquellDark", isSupportWindowDark());
    }
    if (refresh) {
        refresh();
    }
}

void onSupportAppearanceChanged(QObject* context, std::function<void()> refresh)
{
    QObject::connect(&platform::service<platform::DesktopAppearance>(), &platform::DesktopAppearance::changed, context,
                     refresh);
    QObject::connect(&platform::service<platform::Preferences>(), &platform::Preferences::changed, context,
                     [refresh](const QString& key) {
                         // The signal names the preference that changed; other keys are skipped,
                         // so unrelated settings cause no repaint.
                         if (key == SupportSettings::darkTheme.key) {
                             refresh();
                         }
                     });
}

} // namespace vq::support
