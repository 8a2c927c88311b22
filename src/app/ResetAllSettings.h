#pragma once

#include <QStringList>

namespace vq::platform {
class Preferences;
} // namespace vq::platform

namespace vq::app {

// The preference keys the reset of all settings removes, gathered from the tables of the units
// that own them.
QStringList resetAllSettingsKeys();

// Removes every key of the list.
void removeAllResettableSettings(platform::Preferences& preferences);

} // namespace vq::app
