#pragma once

#include <QFile>
#include <QString>

namespace vq::platform {

// Opens path for reading, only when it is a regular file. A FIFO, a device or a socket standing
// where a file is expected would block the open, or every read, for good (at start-up, before
// any signal is handled); so the open never waits and anything but a regular file is refused.
// Links are followed. On success file is open read-only on the path; otherwise it stays closed
// and error (when given) says why.
bool openRegularFile(QFile& file, const QString& path, QString* error = nullptr);

} // namespace vq::platform
