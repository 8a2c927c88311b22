#include "shelf/store/FilmStore.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/RegularFile.h"
#include "platform/TemporaryFolder.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/CloneOrCopy.h"
#include "shelf/store/DataHome.h"
#include "shelf/store/FileNames.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/FilmIndex.h"
#include "shelf/store/PosterFile.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/store/ShelfThumbnail.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace vq::shelf {

namespace {

const QString kIndexName = QStringLiteral("index.json");
const QString kDiscardPrefix = QStringLiteral(".discard-");

QByteArray readWholeFile(const QString& path)
{
    QFile file;
    QString error;
    if (!platform::openRegularFile(file, path, &error)) {
        throw foundation::PirkError(error);
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw foundation::PirkError(file.errorString());
    }
    return bytes;
}

QSet<QString> namesOf(const QList<FilmRecord>& records)
{
    QSet<QString> names;
    for (const FilmRecord& record : records) {
        for (const QString& name : record.storedFileNames()) {
            names.insert(name);
        }
    }
    return names;
}

bool isItemFileName(const QString& name)
{
    const NameParts parts = splitFileName(name);
    return (parts.extension == u"png" || parts.extension == u"mp4") && parseUuidText(parts.stem).has_value();
}

// The indexes a killed run handed over but had not put in place: the newest that decodes whole
// (a write cut short never does: the closing bracket comes last), and every file any of them
// names.
struct LeftIndexes {
    std::optional<QList<FilmRecord>> newest;
    QSet<QString> names;
    quint64 lastSequence = 0;
};

LeftIndexes readLeftIndexes(const QString& folder, const QStringList& entries)
{
    QList<std::pair<quint64, QString>> found;
    for (const QString& name : entries) {
        if (const std::optional<quint64> sequence = IndexWriter::pendingSequenceOf(name)) {
            found.append({*sequence, name});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    LeftIndexes left;
    for (const auto& [sequence, name] : std::as_const(found)) {
        left.lastSequence = std::max(left.lastSequence, sequence);
        try {
            const QList<FilmRecord> records = decodeFilmIndex(readWholeFile(folder + u'/' + name));
            left.names.unite(namesOf(records));
            if (!left.newest) {
                left.newest = records;
            }
        } catch (const std::exception& error) {
            qCInfo(lcShelf) << "an index left on its way is not whole:" << name << error.what();
        }
    }
    return left;
}

} // namespace

QString FilmStore::defaultFolder()
{
    return DataHome::reachable() + QStringLiteral("/Vorquell/FilmShelf");
}

FilmStore::FilmStore(QString folder) : m_folder(std::move(folder)), m_self(std::make_shared<FilmStore*>(this))
{
    // Each index in place may free the files only older indexes named: swept on the main thread.
    m_index = std::make_unique<IndexWriter>(filePath(kIndexName), [weak = std::weak_ptr<FilmStore*>(m_self)] {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [weak] {
                    if (const std::shared_ptr<FilmStore*> self = weak.lock()) {
                        (*self)->sweepQuietly();
                        (*self)->removeFoldersNoLongerNeeded();
                        (*self)->reportKept();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    open();
}

FilmStore::~FilmStore()
{
    // Only the flush: what the newest index freed is swept at the next opening, and a folder
    // changed behind the store's back is left as it is.
    m_self.reset();
    m_awaitingKept.clear(); // their reporters may be gone already
    settleAllArriving(); // a card shown is kept, even when the program quits at once
    waitForIndex();
    removeFoldersNoLongerNeeded();
}

void FilmStore::removeOnceIndexDurable(const QString& directory)
{
    m_foldersAwaitingIndex.append({m_index->submittedSequence(), directory});
    removeFoldersNoLongerNeeded();
}

void FilmStore::removeFoldersNoLongerNeeded()
{
    const quint64 durable = m_index->durableSequence();
    m_foldersAwaitingIndex.removeIf([durable](const std::pair<quint64, QString>& waiting) {
        if (waiting.first > durable) {
            return false;
        }
        removeItem(waiting.second);
        return true;
    });
}

bool FilmStore::waitForIndex()
{
    const bool written = m_index->flush();
    reportKept();
    return written;
}

void FilmStore::whenKept(std::function<void(bool kept)> done)
{
    m_awaitingKept.append({m_index->submittedSequence(), std::move(done)});
    reportKept();
}

void FilmStore::reportKept()
{
    const quint64 durable = m_index->durableSequence();
    const bool failed = m_index->failed();
    // Taken out first: a callback may change the store and wait again.
    QList<std::pair<bool, std::function<void(bool)>>> due;
    for (auto it = m_awaitingKept.begin(); it != m_awaitingKept.end();) {
        const bool kept = it->first <= durable;
        if (!kept && !failed) {
            ++it;
            continue;
        }
        if (!kept) {
            qCWarning(lcShelf) << "the shelf index is not on disk: a change is reported as not kept";
        }
        due.append({kept, std::move(it->second)});
        it = m_awaitingKept.erase(it);
    }
    for (const auto& [kept, done] : std::as_const(due)) {
        done(kept);
    }
}

bool FilmStore::flushIndex()
{
    const bool written = waitForIndex();
    sweepQuietly();
    removeFoldersNoLongerNeeded();
    return written;
}

void FilmStore::sweepQuietly() const
{
    try {
        pruneOrphans();
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "the orphan sweep failed; it runs again at the next change:" << error.message();
    }
}

namespace {

// An edit is put in the index before its picture is written; a run that ended between the two
// left an index that claims the edited size. The size on disk is the one the record has.
FilmRecord describedByItsFiles(FilmRecord record, const QString& folder)
{
    if (!record.isImage()) {
        return record;
    }
    const QSize onDisk = readPosterSize(folder + u'/' + record.posterFileName());
    if (onDisk.isValid() && (onDisk.width() != record.width || onDisk.height() != record.height)) {
        qCWarning(lcShelf) << "the index claimed" << record.width << "x" << record.height << "for" << record.id
                           << "whose picture on disk is" << onDisk << "(an edit not written before the end)";
        record.width = onDisk.width();
        record.height = onDisk.height();
    }
    return record;
}

} // namespace

void FilmStore::open()
{
    makeFolderPath(m_folder, 0700);
    m_lock = std::make_unique<FolderLock>(m_folder);
    if (m_lock->outcome() == FolderLock::Outcome::takenByOther) {
        qCWarning(lcShelf) << "the shelf folder" << m_folder << "is in use by another running program";
        throw foundation::PirkError(
            foundation::localized(QStringLiteral("展示架正由另一个正在运行的 Vorquell 使用，本次不载入展示架。")));
    }

    const QString indexPath = filePath(kIndexName);
    const LeftIndexes left = readLeftIndexes(m_folder, listFolder(m_folder));
    // Files any whole index names, on disk or left on its way, outlive this opening's sweep.
    QSet<QString> alsoKept = left.names;
    QList<FilmRecord> listed;
    if (left.newest) {
        qCInfo(lcShelf) << "adopting the newest index the last run handed over but did not put in place";
        listed = *left.newest;
        try {
            alsoKept.unite(namesOf(decodeFilmIndex(readWholeFile(indexPath))));
        } catch (const std::exception& error) {
            qCWarning(lcShelf) << "the replaced shelf index" << indexPath << "cannot be read:" << error.what();
        }
    } else if (itemExists(indexPath)) {
        try {
            listed = decodeFilmIndex(readWholeFile(indexPath));
        } catch (const std::exception& error) {
            qCWarning(lcShelf) << "the shelf index" << indexPath << "cannot be read:" << error.what();
            listed = setAsideItems(IndexState::unreadable);
        }
    } else {
        const QStringList names = listFolder(m_folder);
        if (std::any_of(names.begin(), names.end(), isItemFileName)) {
            qCWarning(lcShelf) << "the shelf folder" << m_folder << "holds items but no index";
            listed = setAsideItems(IndexState::missing);
        }
    }

    const double now = referenceDateNow();
    for (FilmRecord& record : listed) {
        record.created = storedDateOnReferenceClock(record.created, now);
    }
    sortNewestFirst(listed);

    QList<FilmRecord> kept;
    QSet<QUuid> seen;
    for (const FilmRecord& record : std::as_const(listed)) {
        // A repeated id is dropped even when its first occurrence was dropped itself.
        const bool repeated = seen.contains(record.id);
        seen.insert(record.id);
        if (repeated || !ownsAllFiles(record)) {
            continue;
        }
        if (record.externalSourcePath && !QFileInfo::exists(*record.externalSourcePath)) {
            continue;
        }
        if (kept.size() < kCapacity) {
            kept.append(describedByItsFiles(record, m_folder));
        }
    }

    // Later indexes are numbered after every one left behind, so that none of those could ever
    // pass for newer.
    m_index->continueAfter(left.lastSequence);
    m_index->writeNow(encodeFilmIndex(kept), namesOf(kept));
    m_records = kept;
    sweep(alsoKept);
    removeStaleLeftovers();
}

// The unreadable index goes, with every item file, into a folder of their own beside them (a
// name the sweep never touches), and the store starts empty: nothing is deleted, and the shelf
// works again at once. Item files without an index go the same way: starting empty over them
// would sweep them, and refusing would keep the shelf off at every start. The user is told
// where the items went.
QList<FilmRecord> FilmStore::setAsideItems(IndexState index)
{
    const bool unreadable = index == IndexState::unreadable;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString aside = uniqueDestinationURL(m_folder, QStringLiteral("Unreadable-") + stamp);
    const QString refusal = unreadable
        ? foundation::localized(QStringLiteral("展示架索引无法读取，暂存内容已保留。请重启后重试，或联系支持。"))
        : foundation::localized(QStringLiteral("展示架索引缺失，暂存内容已保留。请重启后重试，或联系支持。"));
    try {
        makeFolder(aside, 0700);
        if (unreadable) {
            renameWithoutReplacing(filePath(kIndexName), aside + u'/' + kIndexName);
        }
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "the shelf's items could not be set aside:" << error.message();
        throw foundation::PirkError(refusal);
    }
    for (const QString& name : listFolder(m_folder)) {
        const NameParts parts = splitFileName(name);
        if (name.startsWith(u'.') || parts.extension.isEmpty() || !parseUuidText(parts.stem)) {
            continue;
        }
        try {
            renameWithoutReplacing(filePath(name), aside + u'/' + name);
        } catch (const foundation::PirkError& error) {
            // Left where it is, it would be swept as unowned.
            qCWarning(lcShelf) << "an item file could not be set aside:" << error.message();
            throw foundation::PirkError(refusal);
        }
    }
    syncFolder(aside);
    syncFolder(m_folder);
    qCWarning(lcShelf) << "set the shelf's items aside in" << aside;
    m_openingNotice = unreadable
        ? foundation::localized(QStringLiteral("展示架索引无法读取，原有内容已移至 {0}，展示架已从空开始。"), {aside})
        : foundation::localized(QStringLiteral("展示架索引缺失，原有内容已移至 {0}，展示架已从空开始。"), {aside});
    return {};
}

// A discard cannot outlive the program, and a write cut short by a crash leaves a hidden
// temporary file: both go at opening.
void FilmStore::removeStaleLeftovers() const
{
    for (const QString& name : listFolder(m_folder)) {
        const bool staging =
            name.startsWith(kDiscardPrefix) && parseUuidText(QStringView(name).mid(kDiscardPrefix.size()));
        if (staging || name.startsWith(QLatin1String(kPartialFilePrefix))) {
            removeItem(filePath(name));
        }
    }
}

bool FilmStore::ownsAllFiles(const FilmRecord& record) const
{
    const QStringList names = record.storedFileNames();
    return std::all_of(names.begin(), names.end(), [this](const QString& name) { return itemExists(filePath(name)); });
}

const FilmRecord* FilmStore::record(const QUuid& id) const
{
    const int at = indexOf(id);
    return at < 0 ? nullptr : &m_records[at];
}

int FilmStore::indexOf(const QUuid& id) const
{
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records[i].id == id) {
            return i;
        }
    }
    return -1;
}

void FilmStore::saveIndex(const QList<FilmRecord>& records, QStringList flushFirst) const
{
    if (m_arriving.isEmpty()) {
        m_index->submit(encodeFilmIndex(records), namesOf(records), std::move(flushFirst));
        return;
    }
    // An arriving record joins the index once its files are in place.
    QList<FilmRecord> written = records;
    written.removeIf([this](const FilmRecord& record) { return m_arriving.contains(record.id); });
    m_index->submit(encodeFilmIndex(written), namesOf(written), std::move(flushFirst));
}

void FilmStore::pruneOrphans() const
{
    sweep({});
}

void FilmStore::sweep(const QSet<QString>& alsoKept) const
{
    QSet<QString> owned = m_index->heldNames();
    owned.unite(alsoKept);
    owned.unite(namesOf(m_records));
    for (const QString& name : listFolder(m_folder)) {
        if (name.startsWith(u'.') || owned.contains(name)) {
            continue;
        }
        const NameParts parts = splitFileName(name);
        // A PNG file item's poster is "UUID-poster.png": it goes with its record like the rest.
        QString stem = parts.stem;
        if (parts.extension == u"png" && stem.endsWith(QStringLiteral("-poster"))) {
            stem.chop(7);
        }
        if (parts.extension.isEmpty() || !parseUuidText(stem)) {
            continue; // not ours: foreign files stay
        }
        removeItem(filePath(name));
    }
}

void FilmStore::keepPendingImagesOf(const QList<FilmRecord>& records)
{
    if (m_pendingImages.isEmpty()) {
        return;
    }
    QSet<QUuid> ids;
    for (const FilmRecord& record : records) {
        ids.insert(record.id);
    }
    m_pendingImages.removeIf([&ids](const auto& entry) { return !ids.contains(entry.key()); });
}

FilmStore::AppendOutcome FilmStore::insert(const FilmRecord& record)
{
    const qint64 oldCount = m_records.size();
    QList<FilmRecord> next = m_records;
    sortNewestFirst(next);
    if (next.size() >= kCapacity) {
        next.resize(kCapacity - 1);
    }
    // The new record goes in front, so it stays ahead of an older one with the same date.
    next.prepend(record);
    sortNewestFirst(next);

    const qint64 newCount = next.size();
    AppendOutcome outcome;
    outcome.id = record.id;
    outcome.evictedCount = oldCount >= newCount ? oldCount - newCount + 1 : 0;
    outcome.reachedCapacity = oldCount < kCapacity && newCount == kCapacity && outcome.evictedCount == 0;

    saveIndex(next);
    m_records = next;
    keepPendingImagesOf(m_records);
    m_lastAppendOutcome = outcome;
    qCInfo(lcShelf).noquote() << "stored" << record.idText();
    return outcome;
}

void FilmStore::writePoster(const FilmRecord& record, const QByteArray& png) const
{
    writeFileAtomically(filePath(record.posterFileName()), png, 0600);
}

QUuid FilmStore::appendImage(const QImage& image, bool imported, const std::optional<QByteArray>& png, double created)
{
    return adoptIncomingImage(
        writeIncomingImage(m_folder, image.size(), imported, png ? *png : foundation::pngData(image), created));
}

FilmStore::IncomingImage FilmStore::writeIncomingImage(const QString& folder, QSize size, bool imported,
                                                       const QByteArray& png, double created)
{
    IncomingImage incoming;
    FilmRecord& record = incoming.record;
    record.id = QUuid::createUuid();
    record.created = created;
    record.width = size.width();
    record.height = size.height();
    if (imported) {
        record.imported = true;
    }
    incoming.temporaryPath =
        folder + u'/' + QLatin1String(kPartialFilePrefix) + QStringLiteral("incoming-") + record.posterFileName();
    writeFileAtomically(incoming.temporaryPath, png, 0600, ExistingFile::Keep);
    return incoming;
}

QUuid FilmStore::adoptIncomingImage(const IncomingImage& incoming)
{
    const FilmRecord& record = incoming.record;
    const QString poster = filePath(record.posterFileName());
    try {
        // A fresh UUID names the poster, so nothing may already stand there.
        renameWithoutReplacing(incoming.temporaryPath, poster);
    } catch (...) {
        removeItem(incoming.temporaryPath);
        throw;
    }
    try {
        insert(record); // its index's folder flush makes the rename last too
    } catch (...) {
        removeItem(poster);
        throw;
    }
    // The record is stored: a sweep that cannot list the folder only leaves the evicted files
    // for the next sweep, and must not report the append as failed.
    try {
        pruneOrphans();
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "the orphan sweep failed; it runs again at the next change:" << error.message();
    }
    return record.id;
}

// Edited images, image loading, thumbnails, compare marks and removal.

std::optional<qint64> FilmStore::updateImage(const QUuid& id, const QImage& image, std::optional<qint64> revision)
{
    settleArriving(id); // the edit's picture must not be overwritten by the import's
    const int at = indexOf(id);
    if (at < 0 || !m_records[at].isImage()) {
        return std::nullopt;
    }
    QList<FilmRecord> next = m_records;
    FilmRecord& edited = next[at];
    edited.width = image.width();
    edited.height = image.height();
    const qint64 newRevision = revision.value_or(edited.revision.value_or(0) + 1);
    edited.revision = newRevision >= 1 ? std::optional<qint64>(newRevision) : std::nullopt;

    // Keep the earlier pending image until the index is written: a failed write must leave
    // the shelf showing what the record describes.
    const std::optional<QImage> previous =
        m_pendingImages.contains(id) ? std::optional(m_pendingImages.value(id)) : std::nullopt;
    m_pendingImages.insert(id, image);
    try {
        saveIndex(next);
    } catch (...) {
        qCWarning(lcShelf) << "the edited image of" << id << "was not recorded: the index could not be written";
        if (previous) {
            m_pendingImages.insert(id, *previous);
        } else {
            m_pendingImages.remove(id);
        }
        throw;
    }
    m_records = next;
    return edited.revision.value_or(0);
}

FilmStore::AppendOutcome FilmStore::insertPending(const FilmRecord& record, const QImage& image)
{
    m_pendingImages.insert(record.id, image);
    try {
        return insert(record);
    } catch (...) {
        m_pendingImages.remove(record.id);
        throw;
    }
}

void FilmStore::commitEncodedImage(const QUuid& id, const QImage& image, const QByteArray& png)
{
    const auto pending = m_pendingImages.constFind(id);
    // Another image object means a newer edit arrived; its own commit will write it.
    if (pending == m_pendingImages.cend() || pending->cacheKey() != image.cacheKey()) {
        return;
    }
    const FilmRecord* target = record(id);
    if (!target || !target->isImage()) {
        m_pendingImages.remove(id);
        return;
    }
    writePoster(*target, png);
    m_pendingImages.remove(id);
}

void FilmStore::flushPendingImage(const QUuid& id)
{
    const auto pending = m_pendingImages.constFind(id);
    if (pending == m_pendingImages.cend()) {
        return;
    }
    const FilmRecord* target = record(id);
    if (!target || !target->isImage()) {
        m_pendingImages.remove(id);
        return;
    }
    writePoster(*target, foundation::pngData(*pending));
    m_pendingImages.remove(id);
}

QImage FilmStore::loadImage(const QUuid& id)
{
    settleArriving(id);
    if (const auto pending = m_pendingImages.constFind(id); pending != m_pendingImages.cend()) {
        return *pending;
    }
    const FilmRecord* target = record(id);
    if (!target || !target->isImage()) {
        return {};
    }
    return readPosterImage(filePath(target->posterFileName()));
}

QImage FilmStore::thumbnail(const QUuid& id)
{
    settleArriving(id);
    if (const auto pending = m_pendingImages.constFind(id); pending != m_pendingImages.cend()) {
        return makeShelfThumbnail(*pending);
    }
    const FilmRecord* target = record(id);
    if (!target) {
        return {};
    }
    return readPosterThumbnail(filePath(target->posterFileName()), posterThumbnailPlan(*target));
}

void FilmStore::markCompared(const QList<QUuid>& ids)
{
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    if (wanted.isEmpty()) {
        return;
    }
    QList<FilmRecord> next = m_records;
    bool changed = false;
    for (FilmRecord& candidate : next) {
        if (wanted.contains(candidate.id) && candidate.isImage() && candidate.compared != true) {
            candidate.compared = true;
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    saveIndex(next);
    m_records = next;
}

void FilmStore::remove(const QUuid& id)
{
    try {
        flushPendingImage(id);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "an unwritten edit of" << id << "goes with its record:" << error.message();
    }
    const int at = indexOf(id);
    if (at < 0) {
        return;
    }
    QList<FilmRecord> next = m_records;
    next.removeAt(at);
    saveIndex(next);
    m_records = next;
    keepPendingImagesOf(m_records);
    try {
        pruneOrphans();
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "the orphan sweep failed; it runs again at the next change:" << error.message();
    }
}

// Imports shown before their files are written.

FilmStore::AppendOutcome FilmStore::insertArriving(const FilmRecord& record, ArrivingFiles files)
{
    m_arriving.insert(record.id, std::move(files));
    try {
        return insert(record);
    } catch (...) {
        m_arriving.remove(record.id);
        throw;
    }
}

FilmStore::Arrival FilmStore::settleArriving(const QUuid& id)
{
    const auto found = m_arriving.constFind(id);
    if (found == m_arriving.cend()) {
        return record(id) ? Arrival::stored : Arrival::gone;
    }
    const ArrivingFiles files = *found;
    std::shared_ptr<PreparedImport> prepared;
    try {
        prepared = files();
    } catch (const std::exception& error) {
        qCWarning(lcShelf) << "the files of an arriving import were not written:" << error.what();
    }
    m_arriving.remove(id);
    const int at = indexOf(id);
    if (at < 0) {
        return Arrival::gone; // evicted or removed meanwhile: its files go with prepared
    }
    if (!prepared || !prepared->m_record || prepared->m_record->id != id || prepared->m_folder != m_folder) {
        // No index ever named it: taking it out of the held records is all there is to undo.
        m_records.removeAt(at);
        m_pendingImages.remove(id);
        return Arrival::failed;
    }
    QList<FilmRecord> next = m_records;
    // The picture written is the one the record describes from now on.
    next[at].width = prepared->m_record->width;
    next[at].height = prepared->m_record->height;
    QStringList placed;
    try {
        // Fresh UUIDs name the files, so nothing may already stand there.
        for (const auto& [temporary, name] : prepared->m_files) {
            renameWithoutReplacing(temporary, filePath(name));
            placed.append(name);
        }
        saveIndex(next); // its index write also flushes the folder, and with it the renames
    } catch (const std::exception& error) {
        qCWarning(lcShelf) << "an arriving import could not be stored:" << error.what();
        for (const QString& name : placed) {
            removeItem(filePath(name));
        }
        m_records.removeAt(at);
        m_pendingImages.remove(id);
        return Arrival::failed;
    }
    prepared->m_files.clear();
    m_records = next;
    qCInfo(lcShelf).noquote() << "stored the files of" << m_records[at].idText();
    return Arrival::stored;
}

void FilmStore::settleAllArriving()
{
    for (const QUuid& id : m_arriving.keys()) {
        settleArriving(id);
    }
}

// Adding image files, recordings, videos, files and folders.

namespace {

QString lowerExtension(const QString& path)
{
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

qint64 fileSize(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? qint64(status.st_size) : 0;
}

double referenceDate(const QDateTime& date)
{
    return date.isValid() ? referenceDateFromUnix(date.toMSecsSinceEpoch() / 1000.0) : referenceDateNow();
}

// Whether stored bytes need the decoded (upright) image instead: an orientation other than none.
bool hasTurningOrientation(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.transformation() != QImageIOHandler::TransformationNone;
}

// The file's bytes, or nothing when it cannot be read whole.
std::optional<QByteArray> readFileIfReadable(const QString& path)
{
    QFile file;
    if (!platform::openRegularFile(file, path)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

// The store is written: an orphan sweep that fails leaves files for the next sweep, and the
// add is not reported as failed.
void sweepAfterInsert(const FilmStore& store)
{
    try {
        store.pruneOrphans();
    } catch (const foundation::PirkError& error) {
        qCInfo(lcShelf) << "orphan sweep after an import failed:" << error.message();
    }
}

void removeQuietly(const QString& path)
{
    removeItem(path);
}

} // namespace

QUuid FilmStore::importImageFile(const QString& path, const QImage& image, double created)
{
    ResolvedShelfImport item;
    item.kind = ResolvedShelfImport::Kind::image;
    item.path = path;
    item.image = image;
    const std::shared_ptr<PreparedImport> prepared = prepareImport(m_folder, item);
    return adoptImport(*prepared, created);
}

FilmStore::PreparedImport::~PreparedImport()
{
    for (const auto& [temporary, name] : m_files) {
        if (!removeItem(temporary)) {
            qCInfo(lcShelf) << "a prepared import's temporary file stays for the next opening:" << temporary;
        }
    }
}

namespace {

QString incomingPath(const QString& folder, const QString& name)
{
    return folder + u'/' + QLatin1String(kPartialFilePrefix) + QStringLiteral("incoming-") + name;
}

// A video's or file's own copy: a clone, else a plain copy up to the copy limit. False when the
// item is to be held by reference instead: its size is over the limit, or the copy found it to be
// (the size a file reports need not be what it holds).
bool placeCopy(const QString& source, const QString& destination, qint64 size)
{
    if (!tryCloneFile(source, destination)
        && (size > FilmStore::kCopyLimit || !copyFileWithin(source, destination, FilmStore::kCopyLimit))) {
        return false;
    }
    setMode(destination, 0600);
    return true;
}

} // namespace

void FilmStore::describeImageFile(FilmRecord& record, const ResolvedShelfImport& item)
{
    const QSize size = item.image.isNull() ? item.imageSize : item.image.size();
    record.width = size.width();
    record.height = size.height();
    const QString extension = item.path ? lowerExtension(*item.path) : QString();
    if (item.path) {
        record.originalFileName = poster::displayName(
            *item.path, QStringLiteral("Image.") + (extension.isEmpty() ? QStringLiteral("png") : extension));
        if (!extension.isEmpty() && extension != u"png") {
            record.payloadExtension = extension;
        }
    }
}

FilmRecord FilmStore::importRecord(const ResolvedShelfImport& item)
{
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.imported = true;
    if (item.kind == ResolvedShelfImport::Kind::image) {
        describeImageFile(record, item);
    }
    return record;
}

void FilmStore::prepareImageFiles(PreparedImport& prepared, FilmRecord& record, const ResolvedShelfImport& item)
{
    describeImageFile(record, item);
    const QString extension = item.path ? lowerExtension(*item.path) : QString();
    // The payload is copied first, in this task: a pool task never waits for another, and
    // imports run one task per item, so a batch keeps every core busy anyway.
    const QString payloadPath = incomingPath(prepared.m_folder, record.payloadFileName());
    if (record.hasSeparatePayload()) {
        try {
            // The picture was read within its own limit; a file that has since grown past the
            // copy limit is not what was read.
            if (!copyFileWithin(*item.path, payloadPath, FilmStore::kCopyLimit)) {
                throwFileError(*item.path, EFBIG);
            }
            setMode(payloadPath, 0600);
        } catch (...) {
            removeItem(payloadPath);
            throw;
        }
        prepared.m_files.append({payloadPath, record.payloadFileName()});
    }
    QByteArray poster;
    if (extension == u"png") {
        // An upright PNG is kept as it is; the resolution may already hold its bytes.
        const std::optional<QByteArray> bytes =
            item.uprightPng.isEmpty() ? readFileIfReadable(*item.path) : std::optional(item.uprightPng);
        poster = bytes && !hasTurningOrientation(*bytes) ? *bytes : foundation::pngData(item.image);
    } else {
        poster = foundation::pngData(item.image);
    }
    const QString posterPath = incomingPath(prepared.m_folder, record.posterFileName());
    writeFileAtomically(posterPath, poster, 0600, ExistingFile::Keep);
    prepared.m_files.append({posterPath, record.posterFileName()});
}

void FilmStore::prepareVideoFiles(PreparedImport& prepared, FilmRecord& record, const ResolvedShelfImport& item)
{
    const QString path = item.path.value_or(QString());
    const qint64 size = fileSize(path);
    const QString extension = lowerExtension(path);
    record.width = item.media.width;
    record.height = item.media.height;
    record.mediaKind = QStringLiteral("video");
    record.duration = item.media.duration;
    record.originalFileName = poster::displayName(path, QStringLiteral("Video.mp4"));
    record.payloadExtension = extension.isEmpty() ? QStringLiteral("mp4") : extension;
    record.savedRevision = 0;
    record.savedFilePath = path;
    record.fileSizeBytes = size;
    const QString payload = incomingPath(prepared.m_folder, record.payloadFileName());
    if (placeCopy(path, payload, size)) {
        prepared.m_files.append({payload, record.payloadFileName()});
    } else {
        record.externalSourcePath = path;
        record.payloadExtension.reset();
    }
    const QString poster = incomingPath(prepared.m_folder, record.posterFileName());
    writeFileAtomically(poster, foundation::pngData(item.media.poster), 0600, ExistingFile::Keep);
    prepared.m_files.append({poster, record.posterFileName()});
}

void FilmStore::prepareFileFiles(PreparedImport& prepared, FilmRecord& record, const ResolvedShelfImport& item)
{
    const QString path = item.path.value_or(QString());
    const poster::Output& output = item.poster;
    record.width = output.width;
    record.height = output.height;
    record.mediaKind = output.isFolder ? QStringLiteral("folder") : QStringLiteral("file");
    record.originalFileName =
        poster::displayName(path, output.isFolder ? QStringLiteral("Folder") : QStringLiteral("File"));
    record.savedRevision = 0;
    record.savedFilePath = path;
    record.fileSizeBytes = output.size;
    // Folders, and whatever the caller keeps by reference, are never copied.
    if (output.isFolder || item.isDirectory) {
        record.externalSourcePath = path;
    } else {
        record.payloadExtension = lowerExtension(path);
        const QString payload = incomingPath(prepared.m_folder, record.payloadFileName());
        if (placeCopy(path, payload, output.size)) {
            prepared.m_files.append({payload, record.payloadFileName()});
        } else {
            record.externalSourcePath = path;
            record.payloadExtension.reset();
        }
    }
    const QString poster = incomingPath(prepared.m_folder, record.posterFileName());
    writeFileAtomically(poster, foundation::pngData(output.poster), 0600, ExistingFile::Keep);
    prepared.m_files.append({poster, record.posterFileName()});
}

std::shared_ptr<FilmStore::PreparedImport> FilmStore::prepareImport(const QString& folder,
                                                                    const ResolvedShelfImport& item)
{
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.imported = true;
    return prepareImport(folder, item, record);
}

std::shared_ptr<FilmStore::PreparedImport> FilmStore::prepareImport(const QString& folder,
                                                                    const ResolvedShelfImport& item, FilmRecord record)
{
    auto prepared = std::make_shared<PreparedImport>();
    prepared->m_folder = folder;
    prepared->m_item = item;
    prepared->m_item.undecoded.clear(); // the image is decoded by now
    // A failure leaves what was placed with prepared, which removes it as the error passes.
    switch (item.kind) {
    case ResolvedShelfImport::Kind::image:
        prepareImageFiles(*prepared, record, item);
        break;
    case ResolvedShelfImport::Kind::video:
        prepareVideoFiles(*prepared, record, item);
        break;
    case ResolvedShelfImport::Kind::file:
        prepareFileFiles(*prepared, record, item);
        break;
    }
    prepared->m_record = record;
    return prepared;
}

QUuid FilmStore::adoptImport(PreparedImport& prepared, double created)
{
    const ResolvedShelfImport& item = prepared.m_item;
    if (!prepared.m_record || prepared.m_folder != m_folder) {
        switch (item.kind) {
        case ResolvedShelfImport::Kind::image:
            return item.path ? importImageFile(*item.path, item.image, created)
                             : appendImage(item.image, true, std::nullopt, created);
        case ResolvedShelfImport::Kind::video:
            return importVideoFile(item.path.value_or(QString()), item.media);
        case ResolvedShelfImport::Kind::file:
            return importFile(item.path.value_or(QString()), item.poster, item.isDirectory);
        }
    }
    FilmRecord record = *prepared.m_record;
    record.created = created;
    QStringList placed;
    try {
        // Fresh UUIDs name the files, so nothing may already stand there.
        for (const auto& [temporary, name] : prepared.m_files) {
            renameWithoutReplacing(temporary, filePath(name));
            placed.append(name);
        }
        insert(record); // its index write also flushes the folder, and with it the renames
    } catch (...) {
        for (const QString& name : placed) {
            removeQuietly(filePath(name));
        }
        throw;
    }
    prepared.m_files.clear();
    sweepAfterInsert(*this);
    return record.id;
}

QUuid FilmStore::appendRecording(const QString& savedPath, const RecordingShelfMedia& media,
                                 const std::optional<QString>& moveIn)
{
    FilmRecord record;
    record.id = QUuid::createUuid();
    record.created = referenceDate(media.creationDate);
    record.width = media.width;
    record.height = media.height;
    record.mediaKind = QStringLiteral("video");
    record.duration = media.duration;
    record.savedRevision = 0;
    record.savedFilePath = savedPath;
    const QString payload = filePath(record.payloadFileName());
    const QString poster = filePath(record.posterFileName());
    bool placed = false;
    try {
        if (moveIn) {
            moveItem(*moveIn, payload);
        } else {
            cloneOrCopyItem(savedPath, payload);
        }
        placed = true;
        writeFileAtomically(poster, foundation::pngData(media.poster), 0600, ExistingFile::Keep);
        setMode(poster, 0600);
        setMode(payload, 0600);
        insert(record);
    } catch (...) {
        removeQuietly(poster);
        if (placed && moveIn) {
            // The recording exists nowhere else: hand it back instead of deleting it.
            try {
                moveItem(payload, *moveIn);
            } catch (const foundation::PirkError& error) {
                qCWarning(lcShelf) << "a recording could not be moved back after a failed add:" << error.message();
            }
        } else if (placed) {
            removeQuietly(payload);
        }
        throw;
    }
    sweepAfterInsert(*this);
    return record.id;
}

QUuid FilmStore::importVideoFile(const QString& path, const RecordingShelfMedia& media)
{
    ResolvedShelfImport item;
    item.kind = ResolvedShelfImport::Kind::video;
    item.path = path;
    item.media = media;
    const std::shared_ptr<PreparedImport> prepared = prepareImport(m_folder, item);
    return adoptImport(*prepared, referenceDateNow());
}

QUuid FilmStore::importFile(const QString& path, const poster::Output& output, bool keepByReference)
{
    ResolvedShelfImport item;
    item.kind = ResolvedShelfImport::Kind::file;
    item.path = path;
    item.poster = output;
    item.isDirectory = keepByReference;
    const std::shared_ptr<PreparedImport> prepared = prepareImport(m_folder, item);
    return adoptImport(*prepared, referenceDateNow());
}

// Discard with undo: hard links keep a discarded batch's files in a staging folder.

namespace {

// Links made for one operation, undone together when the operation fails.
class LinkSet {
public:
    void link(const QString& from, const QString& to)
    {
        try {
            hardLink(from, to);
        } catch (const foundation::PirkError&) {
            // The file may still stand there when an earlier sweep failed: then it is already
            // the staged file itself and nothing needs linking.
            if (isSameFile(from, to)) {
                return;
            }
            throw;
        }
        m_made.append(to);
    }
    void rollBack()
    {
        for (const QString& path : std::as_const(m_made)) {
            removeItem(path);
        }
        m_made.clear();
    }

private:
    QStringList m_made;
};

} // namespace

int FilmStore::discard(const QSet<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        settleArriving(id); // the batch keeps the records' files for an undo
    }
    for (const QUuid& id : ids) {
        try {
            flushPendingImage(id);
        } catch (const foundation::PirkError& error) {
            // The record leaves with its older poster; the edit stays pending for an undo.
            qCWarning(lcShelf) << "the edit of" << id << "stays unwritten while it is discarded:" << error.message();
        }
    }
    QList<FilmRecord> leaving;
    QList<FilmRecord> remaining;
    QList<QUuid> order;
    for (const FilmRecord& candidate : std::as_const(m_records)) {
        (ids.contains(candidate.id) ? leaving : remaining).append(candidate);
        order.append(candidate.id);
    }
    if (leaving.isEmpty()) {
        return 0;
    }

    const QString staging = filePath(QStringLiteral(".discard-") + uuidText(QUuid::createUuid()));
    makeFolder(staging, 0700);
    try {
        for (const FilmRecord& record : std::as_const(leaving)) {
            for (const QString& name : record.storedFileNames()) {
                hardLink(filePath(name), staging + u'/' + name);
            }
        }
        // The staged links are the batch's only names once the sweep takes the originals: they
        // reach the disk before the index that lets it.
        saveIndex(remaining, {staging});
    } catch (...) {
        removeItem(staging);
        throw;
    }
    purgeDiscarded();
    m_records = remaining;
    m_discarded = DiscardedBatch{leaving, order, staging};
    m_discardUndoExpiresAt = referenceDateNow() + kUndoWindow;
    try {
        pruneOrphans();
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "the orphan sweep failed; it runs again at the next change:" << error.message();
    }
    return static_cast<int>(leaving.size());
}

bool FilmStore::canUndoDiscard() const
{
    if (!m_discarded) {
        return false;
    }
    return !m_discardUndoExpiresAt || referenceDateNow() < *m_discardUndoExpiresAt;
}

bool FilmStore::finalizeExpiredDiscard(double date)
{
    if (!m_discarded || !m_discardUndoExpiresAt || date < *m_discardUndoExpiresAt) {
        return false;
    }
    purgeDiscarded();
    return true;
}

void FilmStore::purgeDiscarded()
{
    if (m_discarded) {
        removeItem(m_discarded->directory);
    }
    m_discarded.reset();
    m_discardUndoExpiresAt.reset();
    // Edits that could not be written before their record was discarded go with the batch.
    keepPendingImagesOf(m_records);
}

int FilmStore::undoDiscard()
{
    if (!m_discarded) {
        return 0;
    }
    const DiscardedBatch& batch = *m_discarded;
    const QSet<QUuid> before(batch.order.begin(), batch.order.end());

    QList<FilmRecord> next;
    QSet<QUuid> current;
    for (const FilmRecord& record : std::as_const(m_records)) {
        current.insert(record.id);
        if (!before.contains(record.id)) {
            next.append(record); // added since the discard: ahead of the batch on equal dates
        }
    }
    // Records that stayed keep their current version (edits made since win).
    QHash<QUuid, FilmRecord> byId;
    for (const FilmRecord& record : batch.records) {
        byId.insert(record.id, record);
    }
    for (const FilmRecord& record : std::as_const(m_records)) {
        byId.insert(record.id, record);
    }
    for (const QUuid& id : batch.order) {
        if (const auto found = byId.constFind(id); found != byId.cend()) {
            next.append(*found);
        }
    }
    // In the order an opening gives them, as insert keeps it; the oldest go past ten.
    sortNewestFirst(next);
    if (next.size() > kCapacity) {
        next.resize(kCapacity);
    }

    LinkSet links;
    int restored = 0;
    try {
        for (const FilmRecord& record : std::as_const(next)) {
            if (current.contains(record.id)) {
                continue;
            }
            ++restored;
            for (const QString& name : record.storedFileNames()) {
                links.link(batch.directory + u'/' + name, filePath(name));
            }
        }
        saveIndex(next);
    } catch (...) {
        links.rollBack();
        throw;
    }
    m_records = next;
    // The staged files are the only copy of the restored records until the index naming their
    // links is on disk: a crash before that would sweep the links as unowned.
    const QString staging = batch.directory;
    m_discarded.reset();
    m_discardUndoExpiresAt.reset();
    keepPendingImagesOf(m_records);
    removeOnceIndexDurable(staging);
    try {
        pruneOrphans();
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "the orphan sweep failed; it runs again at the next change:" << error.message();
    }
    return restored;
}

// Saving into the user's folders and hand-out copies for other programs.

namespace {

const QString kDiscardedSave = QStringLiteral("这张胶片已丢弃，可在预览中另存为");
const QString kDiscarded = QStringLiteral("这张胶片已丢弃");
const QString kSourceGone = QStringLiteral("原文件已移动或删除");

QString standardizedFolder(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString parentFolder(const QString& path)
{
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
        throw foundation::PirkError(foundation::localized(kDiscardedSave));
    }
    const FilmRecord item = *found;
    const QString destination = standardizedFolder(folder);
    if (item.savedCopyIsCurrent() && parentFolder(*item.savedFilePath) == destination) {
        return *item.savedFilePath;
    }
    makeFolderWithParents(destination);

    if (item.externalSourcePath) {
        const QString source = *item.externalSourcePath;
        if (!itemExists(source)) {
            throw foundation::PirkError(foundation::localized(kSourceGone));
        }
        if (parentFolder(source) == destination) {
            markSaved(id, source);
            return source;
        }
        const QString name = item.originalFileName.value_or(QFileInfo(source).fileName());
        const QString target = uniqueDestinationURL(destination, name);
        cloneOrCopyItem(source, target);
        markSaved(id, target); // a failure leaves the copy where the user asked for it
        return target;
    }

    const QString target = item.originalFileName && !item.originalFileName->isEmpty()
        ? uniqueDestinationURL(destination, item.exportFileName(*item.originalFileName))
        : destination + u'/' + generatedName(item, QStringLiteral("Vorquell_"));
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
    next[at].savedRevision = next[at].revision.value_or(0);
    saveIndex(next);
    m_records = next;
}

FilmStore::SaveAllOutcome FilmStore::saveAll(const QString& folder)
{
    SaveAllOutcome outcome;
    const QString destination = standardizedFolder(folder);
    const QList<FilmRecord> records = m_records;
    for (const FilmRecord& item : records) {
        const bool already = item.savedCopyIsCurrent() && parentFolder(*item.savedFilePath) == destination;
        try {
            save(item.id, folder);
            ++(already ? outcome.alreadySaved : outcome.newlySaved);
        } catch (const foundation::PirkError&) {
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
        throw foundation::PirkError(foundation::localized(kDiscarded));
    }
    const FilmRecord item = *found;
    HandOutPlan plan;
    if (item.externalSourcePath) {
        if (!itemExists(*item.externalSourcePath)) {
            throw foundation::PirkError(foundation::localized(kSourceGone));
        }
        plan.target = *item.externalSourcePath;
        return plan;
    }
    if (folder) {
        plan.outbox = *folder;
    } else {
        QString error;
        const std::optional<QString> temporary = platform::privateTemporaryFolder(&error);
        if (!temporary) {
            throw foundation::PirkError(error);
        }
        plan.outbox = *temporary + QStringLiteral("/Vorquell-Drag-Exports");
    }
    plan.source = contentFilePath(item);
    if (item.originalFileName && !item.originalFileName->isEmpty()) {
        const QString name = item.exportFileName(*item.originalFileName);
        uniqueDestinationURL(plan.outbox, name); // refuses a name that would leave the folder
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
        return plan.target; // kept by reference: handed out as it is
    }
    makeFolderPath(plan.outbox, 0700);
    if (plan.holder) {
        makeFolder(*plan.holder, 0700);
    }
    try {
        cloneOrCopyItem(plan.source, plan.target);
    } catch (...) {
        if (plan.holder) {
            removeItem(*plan.holder);
        }
        throw;
    }
    setMode(plan.target, 0600);
    return plan.target;
}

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

} // namespace vq::shelf
