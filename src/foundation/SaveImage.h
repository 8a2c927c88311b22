#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

namespace vq::foundation {

// Writes image as "<prefix>_<UUID>.png" into the screenshot folder (created when missing) and
// returns the file's URL. The file appears whole or not at all. Throws PirkError when the folder
// is on a disconnected disk (nothing is created then) or the PNG cannot be encoded, and
// platform::PlatformError when the folder cannot be created or the file cannot be written.
// Main thread. All callers pass the prefix "Shot".
QUrl saveImageAsPNG(const QImage& image, const QString& prefix);

} // namespace vq::foundation
