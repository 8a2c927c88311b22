/*
 * Works out where screenshots and recordings are saved, how such a folder is named to the user and
 * whether its disk is missing. A preference counts only as an absolute path; otherwise a folder
 * under Pictures is built. Paths are cleaned on the way into and out of URLs, so folders can be
 * compared as plain strings. Nothing is cached, and no folder is created here.
 */
#include "foundation/SaveFolders.h"

#include "foundation/Localized.h"

#include <QDir>
#include <QStandardPaths>

namespace vq::foundation {

namespace {

QUrl folderURL(const QString& path)
{
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

QString cleanFolderPath(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

QUrl defaultFolderURL(const QString& subfolder)
{
    return folderURL(picturesFolderPath() + QStringLiteral("/Vorquell/") + subfolder);
}

// The folder named by an absolute path preference, if it names one.
std::optional<QUrl> configuredFolder(const platform::Preferences& preferences, const QString& key)
{
    const auto path = preferences.stringValue(key);
    if (!path || !path->startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    return folderURL(*path);
}

} // namespace

QString picturesFolderPath()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty()) {
        return QDir::cleanPath(pictures);
    }
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/Pictures"));
}

QUrl legacySaveFolderURL()
{
    return folderURL(picturesFolderPath() + QStringLiteral("/Pirk"));
}

QUrl screenshotFolderURL(const platform::Preferences& preferences)
{
    if (const auto folder = configuredFolder(preferences, kScreenshotSaveFolderKey)) {
        // A preference that still names the former default is treated as unset and leads to the
        // present default.
        if (cleanFolderPath(*folder) != cleanFolderPath(legacySaveFolderURL())) {
            return *folder;
        }
    }
    return defaultFolderURL(QStringLiteral("Screenshots"));
}

QUrl recordingFolderURL(const platform::Preferences& preferences)
{
    return configuredFolder(preferences, kRecordingSaveFolderKey)
        .value_or(defaultFolderURL(QStringLiteral("Recordings")));
}

QString saveFolderDisplayName(const platform::Preferences& preferences, const SaveFolderResolver& resolver,
                              const QString& subfolder, const QString& defaultNameKey)
{
    const QString folder = cleanFolderPath(resolver(preferences));
    if (folder == cleanFolderPath(defaultFolderURL(subfolder))) {
        return localized(defaultNameKey);
    }
    // dirName() is empty for the root folder, so "/" is shown as the path itself.
    const QString name = QDir(folder).dirName();
    return name.isEmpty() ? folder : name;
}

std::optional<QString> missingVolumeName(const QUrl& folder, const platform::Mounts& mounts, const QString& userName)
{
    const QStringList parts = cleanFolderPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The disk's folder: the component after the mount root. /media/<user>/ and /run/media/<user>/
    // hold the desktop's automatic mounts; other names directly under /media are disks themselves.
    qsizetype diskIndex = -1;
    if (parts.size() >= 2 && parts[0] == QLatin1String("run") && parts[1] == QLatin1String("media")) {
        // /run/media/ana/USB/Shots splits into run, media, ana, USB, Shots, which puts the disk at
        // index 3. A folder under another user's name is not judged at all.
        diskIndex = 3;
        if (parts.size() < 3 || parts[2] != userName) {
            return std::nullopt;
        }
    } else if (!parts.isEmpty() && parts[0] == QLatin1String("media")) {
        // For user ana, /media/ana/USB gives index 2 and /media/USB gives index 1, both naming
        // USB. An empty user name leaves index 1.
        diskIndex = (parts.size() >= 2 && !userName.isEmpty() && parts[1] == userName) ? 2 : 1;
    } else if (!parts.isEmpty() && parts[0] == QLatin1String("mnt")) {
        diskIndex = 1;
    } else {
        return std::nullopt;
    }
    // A path that ends before the disk, such as /mnt or /media/ana, names none.
    if (diskIndex >= parts.size()) {
        return std::nullopt;
    }
    // Rebuilds the path up to and including the disk: index 2 of /media/ana/USB/Shots tests
    // /media/ana/USB.
    const QString diskFolder = QLatin1Char('/') + parts.mid(0, diskIndex + 1).join(QLatin1Char('/'));
    if (mounts.isMountPoint(diskFolder)) {
        return std::nullopt;
    }
    return parts[diskIndex];
}

} // namespace vq::foundation
