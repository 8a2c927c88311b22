#pragma once

#include <QMap>
#include <QString>

namespace vq::platform {
class Preferences;
} // namespace vq::platform

namespace vq::shelf {

// The handle's hidden gestures whose hover hints retire once each was used three times.
enum class HandleHintUse { collapse, quiet, dragAll, contextMenu };

QString handleHintKey(HandleHintUse use);

// Every numeric entry of the stored dictionary, raised to at least 0; other entries are skipped.
QMap<QString, int> loadHintUsage(const platform::Preferences& preferences);
// True once every gesture has been used at least three times.
bool isHandleHintRetired(const QMap<QString, int>& usage);
// Counts one use (at most 3) and stores the dictionary when the count changed.
void noteHintUsage(platform::Preferences& preferences, HandleHintUse use);

} // namespace vq::shelf
