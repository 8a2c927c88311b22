#pragma once

#include <QByteArray>

namespace vq::shelf {

// The JPEG thumbnail a JPEG's Exif block carries (its second image directory), or an empty array
// when there is none or the block does not hold together. Reads only the segments before the
// picture's scan, every offset checked against the block. Any thread.
QByteArray exifThumbnail(const QByteArray& jpeg);

} // namespace vq::shelf
