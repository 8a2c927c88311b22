#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace vq::shelf {

// A path as the system calls take it.
inline QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// Closes a descriptor on every way out.
struct FileDescriptor {
    int fd = -1;
    FileDescriptor() = default;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace vq::shelf
