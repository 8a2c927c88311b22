#pragma once

#include "shelf/import/OutsideImageFormat.h"

#include <QByteArray>

namespace vq::shelf {

// True when the bytes of a JPEG or BMP end before their picture does. Qt's readers of those two
// report success for data cut short (libjpeg only warns, the BMP reader leaves the rows unread)
// and fill the missing rows, so a half-written file would pass for a whole one; the other
// formats' readers fail on it themselves. A JPEG must run through its scans to its end marker
// (bytes after it, trailers some cameras append, do not matter); an uncompressed BMP must hold
// every row its header declares.
bool isCutShort(const QByteArray& bytes, OutsideImageFormat format);

} // namespace vq::shelf
