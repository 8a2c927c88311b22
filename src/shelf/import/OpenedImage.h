#pragma once

#include <QImage>
#include <QString>

namespace vq::shelf {

// The largest image file the open action reads.
inline constexpr qint64 kMaxOpenedImageBytes = 32'000'000;

// Reads and decodes an image file the user chose to open like a capture. A folder, anything
// that is not a regular file, a file over kMaxOpenedImageBytes (refused before its bytes are
// read) or data that does not decode throws PirkError "无法打开图片". Any thread.
QImage loadOpenedImage(const QString& path);

} // namespace vq::shelf
