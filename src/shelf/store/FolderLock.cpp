/*
 * Opens the folder and takes a non-blocking exclusive flock on it. The descriptor in m_fd carries
 * the lock until the destructor closes it.
 */
#include "shelf/store/FolderLock.h"

#include "shelf/store/FileDescriptor.h"
#include "shelf/store/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vq::shelf {

FolderLock::FolderLock(const QString& folder)
{
    FileDescriptor dir;
    dir.fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0) {
        throwFileError(folder, errno);
    }
    int locked = -1;
    do {
        locked = ::flock(dir.fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK) {
            // A lock held elsewhere is no error: m_fd stays -1, which outcome() reports as
            // takenByOther.
            return;
        }
        throwFileError(folder, errno);
    }
    m_fd = dir.fd;
    dir.fd = -1;
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

} // namespace vq::shelf
