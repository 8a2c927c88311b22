/*
 * Saves an image as a PNG under a fresh name in the screenshot folder. The disk is checked before
 * the folder is created, since otherwise a folder could be made at the empty mount path of an
 * unplugged disk. Encoding and writing follow, and a failure at any step throws without undoing
 * the earlier ones, so a newly made folder stays when the encoding fails.
 */
#include "foundation/SaveImage.h"

#include "foundation/FoundationLog.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "foundation/SaveFolders.h"
#include "foundation/StandardDefaults.h"
#include "platform/PlatformError.h"
#include "platform/Services.h"

#include <QDir>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstring>

namespace vq::foundation {

namespace {

// Creates the folder and its missing parents; the system's reason on failure.
void createFolder(const QString& path)
{
    QDir dir(path);
    if (dir.exists()) {
        return;
    }
    // Cleared so that a value left by an earlier call is not reported as the reason; if it is
    // still 0 after a failure, the text says "unknown error".
    errno = 0;
    if (!QDir().mkpath(path) || !dir.exists()) {
        const int code = errno;
        throw platform::PlatformError(
            platform::kFileErrorDomain, code,
            QStringLiteral("Couldn't create the folder \"%1\": %2")
                .arg(path, code ? QString::fromLocal8Bit(std::strerror(code)) : QStringLiteral("unknown error")));
    }
}

void writeAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    // The chain stops at the first failing step, so error() describes that one. QSaveFile writes
    // to a temporary file and puts it at path only in commit().
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        throw platform::PlatformError(platform::kFileErrorDomain, file.error(),
                                      QStringLiteral("Couldn't write \"%1\": %2").arg(path, file.errorString()));
    }
}

} // namespace

QUrl saveImageAsPNG(const QImage& image, const QString& prefix)
{
    const QUrl folderUrl = screenshotFolderURL(standardDefaults());
    if (const auto disk = missingVolumeName(folderUrl, platform::service<platform::Mounts>())) {
        qCWarning(lcFoundation) << "not saved: the disk" << *disk << "of" << folderUrl.toLocalFile()
                                << "is not connected";
        throw PirkError(
            localized(QStringLiteral("保存位置所在磁盘「{0}」未连接，请接回硬盘或在菜单中更换保存位置"), {*disk}));
    }
    const QString folder = folderUrl.toLocalFile();
    createFolder(folder);
    // The random UUID keeps names apart, so no search for an existing file is needed.
    const QString name = prefix + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QStringLiteral(".png");
    const QString path = QDir(folder).filePath(name);
    const QByteArray data = pngData(image);
    writeAtomically(path, data);
    return QUrl::fromLocalFile(path);
}

} // namespace vq::foundation
