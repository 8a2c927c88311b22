// Saving into the user's folders and hand-out copies for other programs.
#include "shelf/store/FilmStore.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/TemporaryFolder.h"
#include "shelf/store/CloneOrCopy.h"
#include "shelf/store/FileNames.h"
#include "shelf/store/FileSystem.h"

#include <QDir>
#include <QFileInfo>

namespace vq {

namespace {

// Copies items out of the store, into a folder the user chose or into an outbox for other
// programs. Both ways first settle an arriving import and flush a pending edit, because they copy
// from disk and would otherwise give out an older picture. contentFilePath chooses the stored file
// that counts as the content; items held by reference use their source path. A save is noted in
// the record by markSaved, while a hand-out is planned from the records and then made from the
// plan alone.
const QString kDiscardedSave = QStringLiteral("这张胶片已丢弃，可在预览中另存为");
const QString kDiscarded = QStringLiteral("这张胶片已丢弃");
const QString kSourceGone = QStringLiteral("原文件已移动或删除");

// Makes folders comparable as text: "/a/b/../c/" becomes "/a/c". Symbolic links are not resolved,
// so two routes to one folder count as different.
QString standardizedFolder(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString parentFolder(const QString& path)
{
    // The inner cleanPath takes off a trailing slash; without it, "/a/dir/" would give "/a/dir" as
    // its own parent instead of "/a".
    return QDir::cleanPath(QFileInfo(QDir::cleanPath(path)).absolutePath());
}

QString generatedName(const FilmRecord& record, const QString& prefix)
{
    return prefix + (record.isVideo() ? QStringLiteral("Recording_") : QString()) + uuidText(QUuid::createUuid())
        + (record.isVideo() ? QStringLiteral(".mp4") : QStringLiteral(".png"));
}

void makeFolderWithParents(const QString& path)
{
    if (!QDir().mkpath(path)) {
        throwFileError(path, errno);
    }
}

} // namespace

QString FilmStore::contentFilePath(const FilmRecord& record) const
{
    // An edit lives in the poster, so an edited JPEG gives out its PNG poster, and an unedited one
    // its original bytes from the payload. A picture without a separate payload has just the
    // poster.
    if (record.isImage() && (!record.hasSeparatePayload() || record.isEdited())) {
        return filePath(record.posterFileName());
    }
    return filePath(record.payloadFileName());
}

QString FilmStore::save(const QUuid& id, const QString& folder)
{
    settleArriving(id);
    flushPendingImage(id);
    const FilmRecord* found = record(id);
    if (!found) {
        throw PirkError(localized(kDiscardedSave));
    }
    // A copy, because markSaved replaces m_records and the pointer into the old list must not be
    // used after that.
    const FilmRecord item = *found;
    const QString destination = standardizedFolder(folder);
    if (item.savedCopyIsCurrent() && parentFolder(*item.savedFilePath) == destination) {
        return *item.savedFilePath;
    }
    makeFolderWithParents(destination);

    if (item.externalSourcePath) {
        const QString source = *item.externalSourcePath;
        if (!itemExists(source)) {
            throw PirkError(localized(kSourceGone));
        }
        // The source already lies in the chosen folder, so it is noted as the saved copy and
        // nothing is copied.
        if (parentFolder(source) == destination) {
            markSaved(id, source);
            return source;
        }
        const QString name = item.originalFileName.value_or(QFileInfo(source).fileName());
        const QString target = uniqueDestinationURL(destination, name);
        cloneOrCopyItem(source, target);
        markSaved(id, target);  // a failure leaves the copy where the user asked for it
        return target;
    }

    const QString target = item.originalFileName && !item.originalFileName->isEmpty()
        ? uniqueDestinationURL(destination, item.exportFileName(*item.originalFileName))
        : destination + u'/' + generatedName(item, QStringLiteral("Vorquell_"));
    // The copy grows under a hidden name in the same folder, so the final name shows up only when
    // the file is complete. The rename refuses to replace a file that has taken the name in the
    // meantime.
    const QString temporary = destination + QStringLiteral("/.vorquell-saving-") + uuidText(QUuid::createUuid());
    try {
        cloneOrCopyItem(contentFilePath(item), temporary);
        setMode(temporary, 0600);
        renameWithoutReplacing(temporary, target);
    } catch (...) {
        removeItem(temporary);
        throw;
    }
    try {
        markSaved(id, target);
    } catch (...) {
        // If the save cannot be noted, the copy goes again, so a reported failure leaves no file
        // behind.
        removeItem(target);
        throw;
    }
    return target;
}

void FilmStore::markSaved(const QUuid& id, const QString& savedPath)
{
    const int at = indexOf(id);
    if (at < 0) {
        return;
    }
    QList<FilmRecord> next = m_records;
    next[at].savedFilePath = savedPath;
    // A copy saved at revision 3 is noted as 3; the next edit raises the revision to 4 and leaves
    // this at 3. No revision counts as 0.
    next[at].savedRevision = next[at].revision.value_or(0);
    saveIndex(next);
    m_records = next;
}

FilmStore::SaveAllOutcome FilmStore::saveAll(const QString& folder)
{
    SaveAllOutcome outcome;
    const QString destination = standardizedFolder(folder);
    // save replaces m_records along the way, so the loop runs over its own list.
    const QList<FilmRecord> records = m_records;
    for (const FilmRecord& item : records) {
        // Judged before saving, since afterwards a new copy would look as if it had been there all
        // along.
        const bool already = item.savedCopyIsCurrent() && parentFolder(*item.savedFilePath) == destination;
        try {
            save(item.id, folder);
            ++(already ? outcome.alreadySaved : outcome.newlySaved);
        } catch (const PirkError&) {
            // One item's failure is noted by id and the rest are still saved.
            outcome.failed.append(item.id);
        }
    }
    return outcome;
}

QString FilmStore::exportURL(const QUuid& id, const std::optional<QString>& folder)
{
    return makeHandOut(planHandOut(id, folder));
}

FilmStore::HandOutPlan FilmStore::planHandOut(const QUuid& id, const std::optional<QString>& folder)
{
    settleArriving(id);
    flushPendingImage(id);
    const FilmRecord* found = record(id);
    if (!found) {
        throw PirkError(localized(kDiscarded));
    }
    const FilmRecord item = *found;
    HandOutPlan plan;
    if (item.externalSourcePath) {
        if (!itemExists(*item.externalSourcePath)) {
            throw PirkError(localized(kSourceGone));
        }
        // The empty source tells makeHandOut that there is nothing to copy.
        plan.target = *item.externalSourcePath;
        return plan;
    }
    if (folder) {
        plan.outbox = *folder;
    } else {
        QString error;
        const std::optional<QString> temporary = platform::privateTemporaryFolder(&error);
        if (!temporary) {
            throw PirkError(error);
        }
        plan.outbox = *temporary + QStringLiteral("/Vorquell-Drag-Exports");
    }
    plan.source = contentFilePath(item);
    if (item.originalFileName && !item.originalFileName->isEmpty()) {
        const QString name = item.exportFileName(*item.originalFileName);
        uniqueDestinationURL(plan.outbox, name);  // refuses a name that would leave the folder
        // Each hand-out of a named item gets a folder of its own, so handing out the same item
        // twice keeps the plain file name both times.
        plan.holder = plan.outbox + QStringLiteral("/Vorquell-") + uuidText(QUuid::createUuid());
        plan.target = *plan.holder + u'/' + name;
    } else {
        plan.target = plan.outbox + u'/' + generatedName(item, QStringLiteral("Vorquell-"));
    }
    return plan;
}

QString FilmStore::makeHandOut(const HandOutPlan& plan)
{
    if (plan.source.isEmpty()) {
        return plan.target;  // kept by reference: handed out as it is
    }
    makeFolderPath(plan.outbox, 0700);
    if (plan.holder) {
        makeFolder(*plan.holder, 0700);
    }
    try {
        cloneOrCopyItem(plan.source, plan.target);
    } catch (...) {
        if (plan.holder) {
            // Removing the holder takes a partly written copy with it.
            removeItem(*plan.holder);
        }
        throw;
    }
    setMode(plan.target, 0600);
    return plan.target;
}

// Gives the path inside the store or the referenced source, without copying and without flushing a
// pending edit. An unknown id or a file that is gone gives nullopt, where planHandOut would throw
// for a missing record or source.
std::optional<QString> FilmStore::payloadURL(const QUuid& id)
{
    settleArriving(id);
    const FilmRecord* found = record(id);
    if (!found) {
        return std::nullopt;
    }
    // An item held by reference has no payload in the store: the name it would have is its
    // poster's, which must never be handed out as the content.
    if (found->externalSourcePath) {
        return itemExists(*found->externalSourcePath) ? std::optional(*found->externalSourcePath) : std::nullopt;
    }
    const QString payload = filePath(found->payloadFileName());
    if (itemExists(payload)) {
        return payload;
    }
    return std::nullopt;
}

} // namespace vq
