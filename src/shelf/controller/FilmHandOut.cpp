/*
 * Copies a record's content out of the store through two closures, which hold the store by
 * reference and so must not outlive it. Both flush the pending edit, look the record up, and then
 * go one of two ways. An item with an external source path is copied under its own name or handed
 * out in place; anything else goes through copyContent under a fresh name. Failures reach the
 * caller as PirkError with a text for the user.
 */
#include "shelf/controller/FilmHandOut.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/TemporaryFolder.h"
#include "shelf/store/CloneOrCopy.h"
#include "shelf/store/FilmStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vq::shelf {
namespace {

// The stored file that holds the item: the poster for a plain or edited image, else the payload.
QString contentFileName(const FilmRecord& record)
{
    // An image with a separate payload gives that payload until it is edited; from then on the
    // poster goes out, as the file that shows the edit.
    if (record.isImage() && (!record.hasSeparatePayload() || record.isEdited())) {
        return record.posterFileName();
    }
    return record.payloadFileName();
}

QString newName(const FilmRecord& record, const QString& prefix)
{
    QString extension = QStringLiteral("png");
    if (record.isVideo()) {
        extension = QStringLiteral("mp4");
    } else if (contentFileName(record) != record.posterFileName()) {
        // The extension follows the chosen file: an image whose payload ends in .heic is named
        // .heic, and .png once it is edited.
        extension = QFileInfo(record.payloadFileName()).suffix();
    }
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.' + extension;
}

// The name is new (a fresh UUID), so the atomic write cannot meet an existing file.
QString copyContent(const FilmStore& store, const FilmRecord& record, const QString& folder, const QString& name)
{
    if (!QDir().mkpath(folder)) {
        throw PirkError(localized(QStringLiteral("无法创建文件夹")));
    }
    QFile source(store.filePath(contentFileName(record)));
    if (!source.open(QIODevice::ReadOnly)) {
        throw PirkError(localized(QStringLiteral("原文件已移动或删除")));
    }
    const QByteArray bytes = source.readAll();
    const QString destination = QDir(folder).filePath(name);
    QSaveFile out(destination);
    // The steps run left to right and stop at the first failure. The permissions are narrowed
    // before commit gives the file its name, so it does not appear with wider ones; without the
    // commit QSaveFile drops what was written.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()
        || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !out.commit()) {
        throw PirkError(localized(QStringLiteral("保存失败，内容仍在架上")));
    }
    return destination;
}

} // namespace

FilmHandOut posterHandOut(FilmStore& store)
{
    FilmHandOut handOut;
    handOut.save = [&store](const QUuid& id, const QString& folder) {
        // Flushed first so that the copy holds the newest edit, and the record is looked up only
        // afterwards, as the flush leaves it.
        store.flushPendingImage(id);
        const FilmRecord* record = store.record(id);
        if (!record) {
            throw PirkError(localized(QStringLiteral("这张胶片已丢弃，可在预览中另存为")));
        }
        if (record->externalSourcePath) {
            if (!QFileInfo::exists(*record->externalSourcePath)) {
                throw PirkError(localized(QStringLiteral("原文件已移动或删除")));
            }
            if (!QDir().mkpath(folder)) {
                throw PirkError(localized(QStringLiteral("无法创建文件夹")));
            }
            const QString name = record->originalFileName.value_or(QFileInfo(*record->externalSourcePath).fileName());
            // Unlike a UUID name, the original name can already be taken in the folder.
            const QString destination = uniqueDestinationURL(folder, name);
            cloneOrCopyItem(*record->externalSourcePath, destination);
            return destination;
        }
        return copyContent(store, *record, folder, newName(*record, QStringLiteral("Vorquell_")));
    };
    handOut.exportFile = [&store](const QUuid& id) {
        store.flushPendingImage(id);
        const FilmRecord* record = store.record(id);
        if (!record) {
            throw PirkError(localized(QStringLiteral("这张胶片已丢弃")));
        }
        if (record->externalSourcePath) {
            if (!QFileInfo::exists(*record->externalSourcePath)) {
                throw PirkError(localized(QStringLiteral("原文件已移动或删除")));
            }
            // This is the source file itself, not a copy, so the receiver must not treat it as
            // disposable.
            return *record->externalSourcePath;
        }
        QString error;
        const auto temporary = platform::privateTemporaryFolder(&error);
        if (!temporary) {
            throw PirkError(error);
        }
        const QString folder = *temporary + QStringLiteral("/Vorquell-Drag-Exports");
        return copyContent(store, *record, folder, newName(*record, QStringLiteral("Vorquell-")));
    };
    return handOut;
}

} // namespace vq::shelf
