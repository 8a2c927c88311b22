#pragma once

#include <QStringList>

namespace vq::platform {
class Preferences;
}

namespace vq {

// The 42 preference keys the reset of all settings removes, in order.
const QStringList& resetAllSettingsKeys();

// Forgets the remembered timed-capture selection.
void removeTimedCaptureSettings(platform::Preferences& preferences);

// Removes every key of the list, both save folders and the timed-capture memory.
void removeAllResettableSettings(platform::Preferences& preferences);

} // namespace vq
