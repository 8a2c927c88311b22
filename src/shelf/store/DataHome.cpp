/*
 * Finds the data folder and gives a path to it that survives the trip through QString. A folder
 * whose bytes decode and encode back unchanged is returned as Qt's standard location; for another,
 * heldFolder creates and opens it, and the path goes through that descriptor. The descriptors are
 * shared by the whole process behind a mutex.
 */
#include "shelf/store/DataHome.h"

#include "shelf/ShelfLog.h"
#include "shelf/store/FileSystem.h"

#include <QFile>
#include <QHash>
#include <QStandardPaths>

#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vq::shelf {

namespace {

QByteArray homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    // An unset, empty or relative HOME falls through to the account's entry in the user database.
    if (home.startsWith('/')) {
        return home;
    }
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QByteArray(entry->pw_dir) : QByteArray("/");
}

// The descriptor keeps naming the folder it was opened on, so a different device or inode shows
// that the path now leads to another one.
bool sameFolder(int fd, const QByteArray& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

// The descriptors held open, by folder: one each for the program's life, opened again only when
// the folder under that name was replaced.
int heldFolder(const QByteArray& path)
{
    static std::mutex mutex;
    static QHash<QByteArray, int> held;
    std::lock_guard lock(mutex);
    if (const int fd = held.value(path, -1); fd >= 0 && sameFolder(fd, path)) {
        return fd;
    }
    makeNativeFolderPath(path, 0700);
    const int fd = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throwFileError(QFile::decodeName(path), errno);
    }
    if (const int old = held.value(path, -1); old >= 0) {
        ::close(old);
    }
    held.insert(path, fd);
    return fd;
}

} // namespace

QByteArray DataHome::native()
{
    const QByteArray set = qgetenv("XDG_DATA_HOME");
    return set.startsWith('/') ? set : homeFolder() + "/.local/share";
}

bool DataHome::isReadable()
{
    const QByteArray bytes = native();
    // A byte such as 0xFF decodes to a replacement mark and comes back as three other bytes, so
    // the comparison fails.
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString DataHome::reachable()
{
    if (isReadable()) {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }
    const QByteArray bytes = native();
    try {
        return QStringLiteral("/proc/self/fd/%1").arg(heldFolder(bytes));
    } catch (const std::exception& error) {
        // Left to fail where the folder is used, with the error of that use.
        qCWarning(lcShelf) << "the data folder" << QFile::decodeName(bytes) << "cannot be held open:" << error.what();
        return QFile::decodeName(bytes);
    }
}

} // namespace vq::shelf
