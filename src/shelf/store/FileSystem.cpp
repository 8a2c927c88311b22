#include "shelf/store/FileSystem.h"

#include "foundation/PirkError.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vq::shelf {

namespace {

void writeAll(int fd, const QByteArray& data, const QString& path)
{
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwFileError(path, errno);
        }
        at += written;
        left -= written;
    }
}

// rename that never replaces: renameat2 where the file system has it, else link and unlink,
// which refuse an existing name just the same.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    if (::link(from.constData(), to.constData()) != 0) {
        return -1;
    }
    ::unlink(from.constData());
    return 0;
}

// Removes what it can and keeps going; removeItem checks the outcome at the end.
int removeEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_DP) {
        ::rmdir(path);
    } else {
        ::unlink(path);
    }
    return 0;
}

// VORQUELL_TEST_SLOW_FSYNC_MS makes every flush to disk of the store wait that long first: a
// slow disk for the end-to-end tests that kill the program while its index is on its way. Test
// use only; unset (always, outside tests) it costs nothing.
FileFaultHook slowFlushFromEnvironment()
{
    bool ok = false;
    const int delayMs = qEnvironmentVariableIntValue("VORQUELL_TEST_SLOW_FSYNC_MS", &ok);
    if (!ok || delayMs <= 0) {
        return {};
    }
    return [delayMs](const char* operation, const QString&) {
        if (std::strcmp(operation, "fsync") == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        }
        return 0;
    };
}

FileFaultHook& faultHook()
{
    static FileFaultHook hook = slowFlushFromEnvironment();
    return hook;
}

void checkFault(const char* operation, const QString& path)
{
    if (const FileFaultHook& hook = faultHook()) {
        if (const int error = hook(operation, path)) {
            throwFileError(path, error);
        }
    }
}

// fsync with the fault hook's say first (it may fail it, or make it slow).
int flushToDisk(int fd, const QString& path)
{
    if (const FileFaultHook& hook = faultHook()) {
        if (const int error = hook("fsync", path)) {
            errno = error;
            return -1;
        }
    }
    return ::fsync(fd);
}

bool syncNativeFolder(const QByteArray& folder)
{
    FileDescriptor dir;
    dir.fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return dir.fd >= 0 && flushToDisk(dir.fd, QFile::decodeName(folder)) == 0;
}

} // namespace

void setFileFaultHook(FileFaultHook hook)
{
    faultHook() = std::move(hook);
}

void throwFileError(const QString& path, int error)
{
    throw foundation::PirkError(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(error)), path));
}

QString writeTemporaryBeside(const QString& path, const QByteArray& data, int mode, const QString& label)
{
    checkFault("write", path);
    const QFileInfo info(path);
    const QString temporary = info.absolutePath() + u'/' + QLatin1String(kPartialFilePrefix)
        + QUuid::createUuid().toString(QUuid::Id128) + u'-' + (label.isEmpty() ? info.fileName() : label);
    const QByteArray temporaryName = nativePath(temporary);
    FileDescriptor file;
    file.fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (file.fd < 0) {
        throwFileError(path, errno);
    }
    try {
        writeAll(file.fd, data, path);
        // The creation mode passed the umask; set it exactly.
        if (::fchmod(file.fd, static_cast<mode_t>(mode)) != 0) {
            throwFileError(path, errno);
        }
    } catch (...) {
        ::unlink(temporaryName.constData());
        throw;
    }
    return temporary;
}

void commitTemporary(const QString& temporary, const QString& path, ExistingFile existing)
{
    const QByteArray temporaryName = nativePath(temporary);
    {
        FileDescriptor file;
        file.fd = ::open(temporaryName.constData(), O_RDONLY | O_CLOEXEC);
        if (file.fd < 0 || flushToDisk(file.fd, path) != 0) {
            const int error = errno;
            ::unlink(temporaryName.constData());
            throwFileError(path, error);
        }
    }
    const QByteArray target = nativePath(path);
    const int renamed = existing == ExistingFile::Keep ? renameNoReplace(temporaryName, target)
                                                       : ::rename(temporaryName.constData(), target.constData());
    if (renamed != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        throwFileError(path, error);
    }
    // The new content is in place: a failed flush of the folder must not report the write as failed.
    syncFolder(QFileInfo(path).absolutePath());
}

void writeFileAtomically(const QString& path, const QByteArray& data, int mode, ExistingFile existing)
{
    commitTemporary(writeTemporaryBeside(path, data, mode), path, existing);
}

void renameWithoutReplacing(const QString& from, const QString& to)
{
    if (renameNoReplace(nativePath(from), nativePath(to)) != 0) {
        throwFileError(to, errno);
    }
}

void makeNativeFolderPath(const QByteArray& absolute, int mode)
{
    QByteArray built;
    for (const QByteArray& part : absolute.split('/')) {
        if (part.isEmpty()) {
            continue;
        }
        const QByteArray parent = built.isEmpty() ? QByteArray("/") : built;
        built += '/' + part;
        if (::mkdir(built.constData(), static_cast<mode_t>(mode)) != 0) {
            if (errno != EEXIST) {
                throwFileError(QFile::decodeName(built), errno);
            }
            continue;
        }
        // A new folder lasts only once its parent's entry for it is on disk: without this a
        // power cut soon after the first start could take the whole store with it.
        if (!syncNativeFolder(parent)) {
            qCWarning(lcShelf) << "the new folder" << QFile::decodeName(built)
                               << "could not be flushed into its parent";
        }
    }
}

void makeFolderPath(const QString& path, int mode)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    makeNativeFolderPath(nativePath(absolute), mode);
    struct stat status {};
    if (::stat(nativePath(absolute).constData(), &status) != 0) {
        throwFileError(absolute, errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        throwFileError(absolute, ENOTDIR);
    }
    setMode(absolute, mode);
}

void makeFolder(const QString& path, int mode)
{
    checkFault("mkdir", path);
    if (::mkdir(nativePath(path).constData(), static_cast<mode_t>(mode)) != 0) {
        throwFileError(path, errno);
    }
    setMode(path, mode);
}

void setMode(const QString& path, int mode)
{
    if (::chmod(nativePath(path).constData(), static_cast<mode_t>(mode)) != 0) {
        throwFileError(path, errno);
    }
}

QStringList listFolder(const QString& folder)
{
    checkFault("list", folder);
    DIR* dir = ::opendir(nativePath(folder).constData());
    if (!dir) {
        throwFileError(folder, errno);
    }
    QStringList names;
    int error = 0;
    for (;;) {
        errno = 0; // readdir reports an error only through errno
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
            names.append(QFile::decodeName(name));
        }
    }
    ::closedir(dir);
    if (error != 0) {
        throwFileError(folder, error);
    }
    return names;
}

void hardLink(const QString& from, const QString& to)
{
    checkFault("link", to);
    if (::link(nativePath(from).constData(), nativePath(to).constData()) != 0) {
        throwFileError(to, errno);
    }
}

bool isSameFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    return ::lstat(nativePath(a).constData(), &first) == 0 && ::lstat(nativePath(b).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool removeItem(const QString& path)
{
    const QByteArray name = nativePath(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0) {
        return errno == ENOENT;
    }
    if (S_ISDIR(status.st_mode)) {
        // FTW_PHYS: symbolic links inside are removed as links, never followed.
        ::nftw(name.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    } else {
        ::unlink(name.constData());
    }
    return ::lstat(name.constData(), &status) != 0 && errno == ENOENT;
}

bool itemExists(const QString& path)
{
    struct stat status {};
    return ::lstat(nativePath(path).constData(), &status) == 0;
}

bool syncFolder(const QString& folder)
{
    return syncNativeFolder(nativePath(folder));
}

} // namespace vq::shelf
