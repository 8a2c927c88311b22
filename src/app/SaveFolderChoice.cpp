/*
 * Keeps what differs between the screenshot and the recording folder in two constant records, and
 * checks, stores, names and creates a folder for either. A choice is stored only after a real
 * write in the folder has succeeded, which tells more than a permission flag. The functions keep
 * no state of their own and work on the preferences they are given.
 */
#include "app/SaveFolderChoice.h"

#include "app/AppLog.h"
#include "foundation/Localized.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace vq::app {

const SaveFolderKind& SaveFolderKind::screenshots()
{
    // Filled by position, so the order must match the fields of SaveFolderKind; nearly all are
    // strings, and two swapped ones would compile and show the wrong text.
    static const SaveFolderKind kind{
        foundation::kScreenshotSaveFolderKey,
        foundation::screenshotFolderURL,
        QStringLiteral("Screenshots"),
        QStringLiteral("Vorquell/截图"),
        QStringLiteral("设置截图保存位置"),
        QStringLiteral("单张保存和全部保存将使用这个文件夹。展示架仍默认只暂存。"),
        QStringLiteral("截图位置：{0}"),
        QStringLiteral("已恢复保存到 {0}"),
        QStringLiteral("无法打开保存位置，请重新选择保存文件夹。"),
        QStringLiteral("截图保存位置…"),
        QStringLiteral("当前截图保存位置：{0}。单张保存和全部保存将使用这个文件夹，展示架仍默认只暂存。"),
        QStringLiteral("打开截图文件夹"),
        QStringLiteral("恢复后截图将默认保存到 {0}。"),
    };
    return kind;
}

const SaveFolderKind& SaveFolderKind::recordings()
{
    // The texts are stored untranslated and go through localized() when they are shown, so the
    // record does not freeze the language of its first use.
    static const SaveFolderKind kind{
        foundation::kRecordingSaveFolderKey,
        foundation::recordingFolderURL,
        QStringLiteral("Recordings"),
        QStringLiteral("Vorquell/录屏"),
        QStringLiteral("设置录屏保存位置"),
        QStringLiteral("录屏文件将直接写入并保存到这个文件夹，可选择外接硬盘或独立目录。截图保存位置不受影响。"),
        QStringLiteral("录屏位置：{0}"),
        QStringLiteral("录屏已恢复保存到 {0}"),
        QStringLiteral("无法打开录屏文件夹，请检查菜单中的保存位置。"),
        QStringLiteral("录屏保存位置…"),
        QStringLiteral("当前录屏保存位置：{0}。录屏直接写入磁盘不占内存，可单独指定目录或外接硬盘。"),
        QStringLiteral("打开录屏文件夹"),
        QStringLiteral("恢复后录屏将默认保存到 {0}。"),
    };
    return kind;
}

QString storeSaveFolder(const SaveFolderKind& kind, const QUrl& folder, platform::Preferences& preferences)
{
    const QString notAFolder = foundation::localized(QStringLiteral("请选择一个文件夹"));
    if (!folder.isLocalFile()) {
        return notAFolder;
    }
    // The stored form is absolute and without dots or a trailing slash: /data/a/../shots/ becomes
    // /data/shots.
    const QString path = QDir::cleanPath(QFileInfo(folder.toLocalFile()).absoluteFilePath());
    if (!QFileInfo(path).isDir()) {
        return notAFolder;
    }
    // The random part keeps the probe from meeting a file that is already there.
    const QString probe = QDir(path).filePath(QStringLiteral(".vorquell-write-check-")
                                              + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    QSaveFile file(probe);
    // A probe is not worth an fsync; what matters is that the folder takes a new file.
    file.setDirectWriteFallback(false);
    // QSaveFile writes a temporary file and renames it on commit, so success shows that the folder
    // allows both. With the fallback off, open() fails instead of writing to the target directly.
    const bool written = file.open(QIODevice::WriteOnly) && file.commit();
    if (!written) {
        qCInfo(lcApp) << "save folder not writable:" << path << file.errorString();
        QFile::remove(probe);
        return foundation::localized(QStringLiteral("无法写入这个文件夹，请选择其他保存位置"));
    }
    // Stored before the probe is removed: a probe that cannot be deleted costs a log line, and the
    // choice still stands.
    preferences.setValue(kind.key, path);
    if (!QFile::remove(probe)) {
        qCWarning(lcApp) << "write probe left behind:" << probe;
    }
    return {};
}

QString saveFolderName(const SaveFolderKind& kind, const platform::Preferences& preferences)
{
    return foundation::saveFolderDisplayName(preferences, kind.resolver, kind.subfolder, kind.defaultNameKey);
}

QString ensureSaveFolder(const SaveFolderKind& kind, const platform::Preferences& preferences)
{
    const QString path = kind.resolver(preferences).toLocalFile();
    // mkpath also succeeds for a folder that exists. The path is empty when the resolver's URL is
    // not a local file.
    if (path.isEmpty() || !QDir().mkpath(path)) {
        qCWarning(lcApp) << "cannot create the save folder" << path;
        return {};
    }
    return path;
}

} // namespace vq::app
