/*
 * Carries a recording through its files: a private session folder is made, segments are written
 * there, mergeRecordingSegments turns them into one file, and moveRecordingToDestination gives
 * that file its final name and clears the session folder. The session folder is placed so that the
 * last move can be a rename where possible, with a synced copy as the fallback. Disk failures are
 * thrown as PlatformError in the file error domain, and a recording with nothing in it as
 * PirkError with a message for the user. The volume checks at the end work on a folder that need
 * not exist yet.
 */
#include "recording/RecordingFiles.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/SaveFolders.h"
#include "platform/PlatformError.h"
#include "platform/TemporaryFolder.h"
#include "recording/RecordingLog.h"
#include "recording/media/SegmentJoin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vq::recording {

namespace {

// Takes a positive errno value. The domain set here is what mergeRecordingSegments looks at to
// tell a file error from one in the media.
platform::PlatformError fileError(const QString& what, int code)
{
    return platform::PlatformError(platform::kFileErrorDomain, code,
                                   what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code)));
}

std::optional<dev_t> deviceOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_dev;
}

// A failure of the disk rather than of the media: a full disk or quota, a file too large, an
// I/O error, a read-only or refused folder.
bool isStorageFailure(const platform::PlatformError& error)
{
    for (const int code : {ENOSPC, EDQUOT, EFBIG, EIO, EROFS, EACCES}) {
        // FFmpeg reports system errors as negated errno values, so a full disk arrives as
        // AVERROR(ENOSPC) and not as ENOSPC.
        if (error.code() == AVERROR(code)) {
            return true;
        }
    }
    return false;
}

QString noValidRecording()
{
    return foundation::localized(QStringLiteral("没有生成有效录屏，请重新录制。"));
}

// Creates the folder and its missing parents; the last one with the given mode.
void makeFolder(const QString& path, mode_t mode)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        // mkpath reports only true or false and may leave errno at 0, so EIO stands in to keep the
        // error from reading as success.
        throw fileError(QStringLiteral("create ") + info.absolutePath(), errno ? errno : EIO);
    }
    // mkdir fails with EEXIST on a folder that is already there, so a session never shares its
    // folder with another one.
    if (::mkdir(QFile::encodeName(path).constData(), mode) != 0) {
        throw fileError(QStringLiteral("create ") + path, errno);
    }
    ::chmod(QFile::encodeName(path).constData(), mode); // the umask may have taken bits away
}

// Copies across file systems into a hidden name next to target, then renames it in without replacing.
void copyAcross(const QString& source, const QString& partial)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(partial);
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        throw fileError(QStringLiteral("open ") + source, errno);
    }
    // O_EXCL refuses a name already in use, and mode 0600 keeps the copy private from its first
    // byte. As nothing was created by this call when it fails, there is nothing to unlink here.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        throw fileError(QStringLiteral("create ") + partial, code);
    }
    int failure = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = errno;
            break;
        }
        // write may take fewer bytes than offered: if 65,536 were read and 40,000 written, the
        // next turn offers the remaining 25,536 from where it stopped.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                failure = errno;
                break;
            }
            done += w;
        }
        if (failure) {
            break;
        }
    }
    // The data must be on disk before the caller renames the copy and deletes the source;
    // otherwise a power cut could leave a final name with incomplete contents and no original.
    if (!failure && ::fsync(out) != 0) {
        failure = errno;
    }
    ::close(in);
    // Some file systems report a write error only on close, so this result counts too, unless an
    // earlier failure is already known.
    if (::close(out) != 0 && !failure) {
        failure = errno;
    }
    if (failure) {
        ::unlink(to.constData());
        throw fileError(QStringLiteral("copy ") + source, failure);
    }
}

} // namespace

// Pads to three digits, so 7 gives segment_007.mp4 and 1000 gives segment_1000.mp4. The clean-up
// in moveRecordingToDestination recognizes segments by this prefix and suffix, so they must change
// together.
QString segmentFileName(int index)
{
    return QString::asprintf("segment_%03d.mp4", index);
}

QString makeRecordingSessionFolder(const QString& recordingFolder, std::optional<QString> temporaryFolder)
{
    QString temporary;
    if (temporaryFolder) {
        temporary = *temporaryFolder;
    } else {
        QString why;
        const auto folder = platform::privateTemporaryFolder(&why);
        if (!folder) {
            throw platform::PlatformError(platform::kFileErrorDomain, EACCES, why);
        }
        temporary = *folder;
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const auto temporaryDevice = deviceOf(temporary);
    const auto recordingDevice = deviceOf(recordingFolder);
    QString folder;
    // On different file systems the session goes, hidden, into the recording folder, so finishing
    // is a rename and not a long copy. When either device is unknown, for example because the
    // recording folder does not exist yet, the temporary folder is used.
    if (temporaryDevice && recordingDevice && *temporaryDevice != *recordingDevice) {
        folder = QDir(recordingFolder).filePath(QStringLiteral(".VorquellRecording-") + uuid);
    } else {
        folder = QDir(temporary).filePath(QStringLiteral("VorquellRecording-") + uuid);
    }
    makeFolder(folder, 0700);
    return folder;
}

// Drops paths that are missing, empty or not regular files, and keeps the order of the rest, which
// is the order they are joined in.
QStringList usableSegments(const QStringList& paths)
{
    QStringList usable;
    for (const QString& path : paths) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            usable.append(path);
        }
    }
    return usable;
}

// Six hexadecimal digits of the UUID leave 16,777,216 possible endings for recordings finished in
// the same second, so a clash is rare but still possible.
QString finalRecordingName(const QDateTime& localTime, const QString& uuidText)
{
    return QStringLiteral("Vorquell_Recording_") + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss"))
        + QLatin1Char('_') + uuidText.left(6) + QStringLiteral(".mp4");
}

QString moveRecordingToDestination(const QString& source, const QString& recordingFolder, const QDateTime& now)
{
    struct stat info {};
    if (::stat(QFile::encodeName(source).constData(), &info) != 0) {
        throw fileError(QStringLiteral("read ") + source, errno);
    }
    if (!S_ISREG(info.st_mode) || info.st_size <= 0) {
        throw foundation::PirkError(noValidRecording());
    }
    if (!QDir().mkpath(recordingFolder)) {
        throw fileError(QStringLiteral("create ") + recordingFolder, errno ? errno : EIO);
    }
    const QByteArray from = QFile::encodeName(source);
    QString target;
    // A fresh UUID on the rare clash: an existing file is never replaced.
    for (int attempt = 0;; ++attempt) {
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        target = QDir(recordingFolder).filePath(finalRecordingName(now, uuid));
        const QByteArray to = QFile::encodeName(target);
        // RENAME_NOREPLACE makes the check for an existing file and the rename one step, so a file
        // appearing in between is not overwritten.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            break;
        }
        const int code = errno;
        // Attempts 0 to 8 give nine tries at most; a clash on the last one is thrown like any
        // other error.
        if (code == EEXIST && attempt < 8) {
            continue;
        }
        if (code != EXDEV) {
            throw fileError(QStringLiteral("move ") + source, code);
        }
        // Another file system: copy into a hidden name beside the target, then rename it in.
        const QString partial =
            QDir(recordingFolder).filePath(QStringLiteral(".partial-") + uuid + QStringLiteral(".mp4"));
        copyAcross(source, partial);
        // The source is still in place here, so a failure loses only the partial copy. A clash
        // starts over with a new UUID and a new copy.
        if (::renameat2(AT_FDCWD, QFile::encodeName(partial).constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE)
            != 0) {
            const int renameCode = errno;
            ::unlink(QFile::encodeName(partial).constData());
            if (renameCode == EEXIST && attempt < 8) {
                continue;
            }
            throw fileError(QStringLiteral("move ") + source, renameCode);
        }
        ::unlink(from.constData());
        break;
    }
    ::chmod(QFile::encodeName(target).constData(), 0600);

    // Clean the session folder the file came from: its segments, then the folder when empty.
    const QDir parent = QFileInfo(source).absoluteDir();
    const QString parentName = parent.dirName();
    const bool isSessionFolder =
        std::any_of(kRecordingSessionFolderPrefixes.begin(), kRecordingSessionFolderPrefixes.end(),
                    [&](const QString& prefix) { return parentName.startsWith(prefix); });
    // Reached only after the recording has its final name. From here on failures are logged and
    // not thrown, since the recording itself is already saved. A source outside a session folder
    // has its neighbours left alone.
    if (isSessionFolder) {
        const QStringList entries = parent.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& entry : entries) {
            if (entry.startsWith(QLatin1String("segment_"))
                && QFileInfo(entry).suffix().toLower() == QLatin1String("mp4")) {
                if (!QFile::remove(parent.filePath(entry))) {
                    qCWarning(lcRecording) << "could not remove segment" << parent.filePath(entry);
                }
            }
        }
        // Other files are not deleted, so one left behind, or a segment that could not be removed,
        // keeps the folder in place.
        if (parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
            if (::rmdir(QFile::encodeName(parent.absolutePath()).constData()) != 0) {
                qCWarning(lcRecording) << "could not remove session folder" << parent.absolutePath()
                                       << std::strerror(errno);
            }
        }
    }
    return target;
}

// Returns output, holding the joined recording with mode 0600. One usable segment is renamed;
// several are joined by stream copy first, and by encoding again if that fails for a reason other
// than storage.
QString mergeRecordingSegments(const QStringList& segments, const QString& output)
{
    const QStringList usable = usableSegments(segments);
    if (usable.isEmpty()) {
        throw foundation::PirkError(noValidRecording());
    }
    if (usable.size() == 1) {
        // Moved, never copied or encoded again.
        const QString only = QFileInfo(usable.front()).absoluteFilePath();
        // When the only segment already is the output, removing the output would delete the
        // recording itself.
        if (only != QFileInfo(output).absoluteFilePath()) {
            QFile::remove(output);
            if (::rename(QFile::encodeName(only).constData(), QFile::encodeName(output).constData()) != 0) {
                throw fileError(QStringLiteral("move ") + only, errno);
            }
        }
        ::chmod(QFile::encodeName(output).constData(), 0600);
        return output;
    }
    recording::JoinResult joined;
    try {
        joined = recording::copySegments(usable, output);
    } catch (const platform::PlatformError& error) {
        // Encoding again helps only segments that cannot be copied, never a disk that is full.
        if (error.domain() == platform::kFileErrorDomain || isStorageFailure(error)) {
            throw;
        }
        qCWarning(lcRecording) << "copying the segments failed, encoding again:" << error.description();
        QFile::remove(output);
        joined = recording::reencodeSegments(usable, output);
    }
    // A join can return without an error and still have added nothing or have no duration; the
    // output is then removed so it cannot pass for a recording.
    if (joined.appended == 0 || joined.seconds <= 0) {
        QFile::remove(output);
        throw foundation::PirkError(noValidRecording());
    }
    ::chmod(QFile::encodeName(output).constData(), 0600);
    return output;
}

std::optional<qint64> availableCapacity(const QString& path)
{
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // statvfs needs an existing path, so this climbs to the nearest parent that exists. The root
    // is its own parent, which ends the loop.
    while (!QFileInfo::exists(current)) {
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current) {
            break;
        }
        current = parent;
    }
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(current).constData(), &info) != 0) {
        return std::nullopt;
    }
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1,000,000
    // blocks of 4,096 bytes give 4,096,000,000.
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

void checkRecordingVolume(const QString& folder, qint64 bytes, const platform::Mounts& mounts,
                          const CapacityProbe& capacity)
{
    // Checked before the space: for an unmounted disk, a probe that climbs to an existing parent,
    // as availableCapacity does, would measure a different disk.
    if (const auto disk = foundation::missingVolumeName(QUrl::fromLocalFile(folder), mounts)) {
        throw foundation::PirkError(foundation::localized(
            QStringLiteral("录屏保存位置所在磁盘「{0}」未连接，请接回硬盘或在「录屏设置」中更换保存位置。"), {*disk}));
    }
    const auto free = capacity ? capacity(folder) : std::nullopt;
    // An unknown capacity does not stop the recording, and exactly the required number of bytes is
    // enough.
    if (free && *free < bytes) {
        throw foundation::PirkError(foundation::localized(
            QStringLiteral("目标磁盘剩余空间不足（低于 300 MB），请先清理空间或更换录屏保存位置。")));
    }
}

} // namespace vq::recording
