#include "shelf/store/CloneOrCopy.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/FileDescriptor.h"
#include "shelf/store/FileNames.h"
#include "shelf/store/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vq::shelf {

namespace {

struct CopyEnds {
    FileDescriptor in;
    FileDescriptor out;
};

// Opens source for reading and creates destination, which must not exist yet (O_EXCL).
void openForCopy(CopyEnds& ends, const QString& source, const QString& destination, mode_t mode)
{
    ends.in.fd = ::open(nativePath(source).constData(), O_RDONLY | O_CLOEXEC);
    if (ends.in.fd < 0) {
        throwFileError(source, errno);
    }
    ends.out.fd = ::open(nativePath(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (ends.out.fd < 0) {
        throwFileError(destination, errno);
    }
}

// A copy that passed its byte limit: the source holds more than its size said (a file of /proc
// reports none and never ends), or grew while it was copied.
struct CopyOverLimit {};

constexpr qint64 kNoLimit = -1;

void checkLimit(qint64 copied, qint64 limit)
{
    if (limit != kNoLimit && copied > limit) {
        throw CopyOverLimit{};
    }
}

// How many bytes the kernel may copy next: one past the limit at most, so a source that holds
// more than the limit is found without copying much more of it.
size_t nextChunk(qint64 copied, qint64 limit, size_t chunk)
{
    checkLimit(copied, limit);
    return limit == kNoLimit ? chunk : static_cast<size_t>(std::min<qint64>(qint64(chunk), limit + 1 - copied));
}

// Plain read/write loop from the current offsets: the last resort when the kernel cannot copy
// between the two file systems. copied counts the bytes copied so far.
void copyBytes(int in, int out, const QString& source, const QString& destination, qint64 copied, qint64 limit)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        // Whole buffers: some files of /proc refuse reads of other sizes. Nothing past the limit
        // is written.
        const ssize_t got = ::read(in, buffer.data(), static_cast<size_t>(buffer.size()));
        if (got == 0) {
            return;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwFileError(source, errno);
        }
        checkLimit(copied + got, limit);
        const char* at = buffer.constData();
        ssize_t left = got;
        while (left > 0) {
            const ssize_t written = ::write(out, at, static_cast<size_t>(left));
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throwFileError(destination, errno);
            }
            at += written;
            left -= written;
        }
        copied += got;
    }
}

// copy_file_range refuses some pairs of files without having copied anything wrong: across
// file systems (EXDEV), or where a file system does not take part (EINVAL, EOPNOTSUPP, ENOSYS).
bool isCopyRangeRefusal(int error)
{
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS;
}

// Copies one regular file into a new file: a clone when possible, else the bytes, no more than
// limit of them (kNoLimit: all); past it, CopyOverLimit.
void copyFile(const QString& source, const QString& destination, mode_t mode, qint64 limit = kNoLimit)
{
    CopyEnds ends;
    openForCopy(ends, source, destination, mode);
    if (::ioctl(ends.out.fd, FICLONE, ends.in.fd) == 0) {
        return;
    }
    // copy_file_range lets the kernel copy, sharing extents where the file system can.
    bool plain = false;
    qint64 total = 0;
    for (;;) {
        const ssize_t copied =
            ::copy_file_range(ends.in.fd, nullptr, ends.out.fd, nullptr, nextChunk(total, limit, 1 << 30), 0);
        if (copied == 0) {
            // Files of /proc and /sys say they are empty and the kernel copies nothing of them:
            // reading finds out what they hold.
            plain = total == 0;
            break;
        }
        if (copied > 0) {
            total += copied;
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (isCopyRangeRefusal(errno)) {
            plain = true; // offsets stand where the kernel stopped
            break;
        }
        throwFileError(destination, errno);
    }
    if (plain) {
        copyBytes(ends.in.fd, ends.out.fd, source, destination, total, limit);
    }
    if (::fsync(ends.out.fd) != 0) {
        throwFileError(destination, errno);
    }
}

// followLink: the item handed to cloneOrCopyItem is copied as what it names; links inside a
// copied folder stay links.
void copyTree(const QString& source, const QString& destination, bool followLink = false)
{
    struct stat status {};
    const int statResult =
        followLink ? ::stat(nativePath(source).constData(), &status) : ::lstat(nativePath(source).constData(), &status);
    if (statResult != 0) {
        throwFileError(source, errno);
    }
    if (S_ISLNK(status.st_mode)) {
        QByteArray buffer(PATH_MAX, '\0');
        const ssize_t length = ::readlink(nativePath(source).constData(), buffer.data(), buffer.size());
        if (length < 0) {
            throwFileError(source, errno);
        }
        buffer.truncate(length);
        if (::symlink(buffer.constData(), nativePath(destination).constData()) != 0) {
            throwFileError(destination, errno);
        }
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        if (::mkdir(nativePath(destination).constData(), 0700) != 0) {
            throwFileError(destination, errno);
        }
        for (const QString& name : listFolder(source)) {
            copyTree(source + u'/' + name, destination + u'/' + name);
        }
        setMode(destination, status.st_mode & 07777);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        throwFileError(source, ENOTSUP); // devices, sockets and pipes are not copied
    }
    copyFile(source, destination, status.st_mode);
}

} // namespace

bool copyFileWithin(const QString& source, const QString& destination, qint64 limit)
{
    struct stat status {};
    if (::stat(nativePath(source).constData(), &status) != 0) {
        throwFileError(source, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throwFileError(source, ENOTSUP);
    }
    const QFileInfo target(destination);
    const QString temporary =
        target.absolutePath() + u'/' + QLatin1String(kPartialFilePrefix) + QUuid::createUuid().toString(QUuid::Id128);
    try {
        copyFile(source, temporary, status.st_mode, limit);
        renameWithoutReplacing(temporary, destination);
    } catch (const CopyOverLimit&) {
        removeItem(temporary);
        qCInfo(lcShelf) << "not copied: holds more than" << limit << "bytes:" << source;
        return false;
    } catch (...) {
        removeItem(temporary);
        throw;
    }
    syncFolder(target.absolutePath());
    return true;
}

bool tryCloneFile(const QString& source, const QString& destination)
{
    struct stat status {};
    if (::stat(nativePath(source).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    try {
        CopyEnds ends;
        openForCopy(ends, source, destination, status.st_mode);
        // A clone is flushed as a copy is: an index that names it may reach the disk next.
        if (::ioctl(ends.out.fd, FICLONE, ends.in.fd) == 0 && ::fsync(ends.out.fd) == 0) {
            return true;
        }
    } catch (const foundation::PirkError& error) {
        qCDebug(lcShelf) << "no clone of" << source << "(a copy follows):" << error.message();
        return false; // nothing was created
    }
    ::unlink(nativePath(destination).constData());
    return false;
}

void cloneOrCopyItem(const QString& source, const QString& destination)
{
    const QFileInfo target(destination);
    // The temporary name leaves the destination's name out: a name near the 255-byte limit
    // would not fit behind the prefix.
    const QString temporary =
        target.absolutePath() + u'/' + QLatin1String(kPartialFilePrefix) + QUuid::createUuid().toString(QUuid::Id128);
    try {
        copyTree(source, temporary, true);
    } catch (...) {
        removeItem(temporary);
        throw;
    }
    try {
        renameWithoutReplacing(temporary, destination);
    } catch (...) {
        removeItem(temporary);
        throw;
    }
    syncFolder(target.absolutePath());
}

void moveItem(const QString& source, const QString& destination)
{
    if (::renameat2(AT_FDCWD, nativePath(source).constData(), AT_FDCWD, nativePath(destination).constData(),
                    RENAME_NOREPLACE)
        == 0) {
        return;
    }
    if (errno != EXDEV) {
        renameWithoutReplacing(source, destination); // its own fallbacks and its error
        return;
    }
    cloneOrCopyItem(source, destination);
    if (!removeItem(source)) {
        qCWarning(lcShelf) << "moved by copying, but the source could not be removed:" << source;
    }
}

QString uniqueDestinationURL(const QString& folder, const QString& name)
{
    // Names read from the index or handed in from outside must stay inside the folder.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(QChar(0))) {
        throw foundation::PirkError(foundation::localized(QStringLiteral("文件名无效")));
    }
    const QString first = folder + u'/' + name;
    if (!itemExists(first)) {
        return first;
    }
    const NameParts parts = splitFileName(name);
    for (int n = 2;; ++n) {
        QString candidate = folder + u'/' + parts.stem + u'-' + QString::number(n);
        if (!parts.extension.isEmpty()) {
            candidate += u'.' + parts.extension;
        }
        if (!itemExists(candidate)) {
            return candidate;
        }
    }
}

} // namespace vq::shelf
