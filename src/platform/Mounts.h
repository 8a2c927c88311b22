#pragma once

#include "platform/Services.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vq::platform {

// Which folders are mount points: a removable disk counts as connected only when its folder is one.
class Mounts {
public:
    virtual ~Mounts() = default;

    // True when path (absolute, clean) is the mount point of a mounted file system.
    virtual bool isMountPoint(const QString& path) const = 0;
};

template <>
std::shared_ptr<Mounts> makeDefaultService<Mounts>();

// The mount points listed in the text of a mountinfo file (field 5, octal escapes decoded).
QStringList parseMountInfo(const QByteArray& mountInfo);

// The login name of the user running the program (for /media/<user> and /run/media/<user>).
QString currentUserName();

} // namespace vq::platform
