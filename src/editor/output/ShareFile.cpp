/*
 * Keeps the image files handed out for sharing in one folder that belongs to the current user.
 * writeShareFile has shareFolder create and check the folder, removes the previous file, then
 * encodes and writes the new one under a fresh name. Failures on that path are logged in detail
 * but thrown as one general message. purgeStaleShareFiles works apart from this and reports by its
 * count alone.
 */
#include "editor/output/ShareFile.h"

#include "editor/EditorLog.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace vq::editor {

namespace {

const QString kShareFolderName = QStringLiteral("Vorquell-Share");

foundation::PirkError shareFailure()
{
    return foundation::PirkError(foundation::localized(QStringLiteral("无法准备分享图片，请重试")));
}

// Only builds the path, without creating or checking the folder, so a purge makes no folder where
// nothing was ever shared.
std::optional<QString> existingShareFolder()
{
    const auto base = platform::privateTemporaryFolder();
    if (!base) {
        return std::nullopt;
    }
    return QDir(*base).filePath(kShareFolderName);
}

} // namespace

QString shareFolder()
{
    QString why;
    const auto base = platform::privateTemporaryFolder(&why);
    if (!base) {
        qCWarning(lcEditor) << "no private temporary folder for sharing:" << why;
        throw shareFailure();
    }
    const QString path = QDir(*base).filePath(kShareFolderName);
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because the folder usually remains from an earlier share; the lstat check
    // below then decides whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcEditor) << "the share folder could not be made:" << path << std::strerror(errno);
        throw shareFailure();
    }
    // Something else in its place (a link, a file) is not used.
    struct stat info {};
    // lstat describes a link itself rather than its target, so a link to a folder fails S_ISDIR.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        qCWarning(lcEditor) << "the share folder is not a folder of ours:" << path;
        throw shareFailure();
    }
    if ((info.st_mode & 0777) != 0700) {
        ::chmod(native.constData(), 0700);
    }
    return path;
}

QString shareFileName(const QDateTime& now, const QUuid& id)
{
    // An id starting 3f2a gives 3F2A, as in Vorquell_20300102_030405_3F2A.png; these digits tell
    // apart files made within the same second.
    const QString hex = id.toString(QUuid::WithoutBraces).left(4).toUpper();
    return QStringLiteral("Vorquell_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QLatin1Char('_') + hex
        + QStringLiteral(".png");
}

QString writeShareFile(const QImage& image, const QString& previous)
{
    const QString folder = shareFolder();
    if (!previous.isEmpty() && QFileInfo::exists(previous) && !QFile::remove(previous)) {
        qCWarning(lcEditor) << "the previous share file stays:" << previous;
    }
    QByteArray data;
    try {
        data = foundation::pngData(image);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcEditor) << "the share image was not encoded:" << error.message();
        throw shareFailure();
    }
    const QString path = QDir(folder).filePath(shareFileName(QDateTime::currentDateTime(), QUuid::createUuid()));
    QSaveFile file(path);
    // Permissions are set before commit, so the file never appears under its final name with a
    // wider mode.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        qCWarning(lcEditor) << "the share file was not written:" << path << file.errorString();
        file.cancelWriting();
        throw shareFailure();
    }
    return path;
}

int purgeStaleShareFiles(qint64 maxAgeSeconds)
{
    const auto folder = existingShareFolder();
    if (!folder) {
        return 0;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int removed = 0;
    const QFileInfoList files =
        QDir(*folder).entryInfoList({QStringLiteral("Vorquell_*.png")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : files) {
        // Strictly older: with the default limit a file aged 3600 seconds stays and one aged 3601
        // goes. A modification time in the future gives a negative age and stays.
        if (info.lastModified().toUTC().secsTo(now) > maxAgeSeconds) {
            if (QFile::remove(info.absoluteFilePath())) {
                ++removed;
            } else {
                qCWarning(lcEditor) << "a stale share file stays:" << info.absoluteFilePath();
            }
        }
    }
    return removed;
}

} // namespace vq::editor
