#include "shelf/store/FilmStore.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/RegularFile.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/CloneOrCopy.h"
#include "shelf/store/DataHome.h"
#include "shelf/store/FileNames.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/FilmIndex.h"
#include "shelf/store/PosterFile.h"
#include "shelf/store/ReferenceDate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vq {

namespace {

const QString kIndexName = QStringLiteral("index.json");
const QString kDiscardPrefix = QStringLiteral(".discard-");

QByteArray readWholeFile(const QString& path)
{
    QFile file;
    QString error;
    if (!platform::openRegularFile(file, path, &error)) {
        throw PirkError(error);
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw PirkError(file.errorString());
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

FilmStore::FilmStore(QString folder)
    : m_folder(std::move(folder)), m_self(std::make_shared<FilmStore*>(this))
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
    m_awaitingKept.clear();  // their reporters may be gone already
    settleAllArriving();  // a card shown is kept, even when the program quits at once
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
    } catch (const PirkError& error) {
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
        throw PirkError(localized(QStringLiteral("展示架正由另一个正在运行的 Vorquell 使用，本次不载入展示架。")));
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
        ? localized(QStringLiteral("展示架索引无法读取，暂存内容已保留。请重启后重试，或联系支持。"))
        : localized(QStringLiteral("展示架索引缺失，暂存内容已保留。请重启后重试，或联系支持。"));
    try {
        makeFolder(aside, 0700);
        if (unreadable) {
            renameWithoutReplacing(filePath(kIndexName), aside + u'/' + kIndexName);
        }
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "the shelf's items could not be set aside:" << error.message();
        throw PirkError(refusal);
    }
    for (const QString& name : listFolder(m_folder)) {
        const NameParts parts = splitFileName(name);
        if (name.startsWith(u'.') || parts.extension.isEmpty() || !parseUuidText(parts.stem)) {
            continue;
        }
        try {
            renameWithoutReplacing(filePath(name), aside + u'/' + name);
        } catch (const PirkError& error) {
            // Left where it is, it would be swept as unowned.
            qCWarning(lcShelf) << "an item file could not be set aside:" << error.message();
            throw PirkError(refusal);
        }
    }
    syncFolder(aside);
    syncFolder(m_folder);
    qCWarning(lcShelf) << "set the shelf's items aside in" << aside;
    m_openingNotice = unreadable
        ? localized(QStringLiteral("展示架索引无法读取，原有内容已移至 {0}，展示架已从空开始。"), {aside})
        : localized(QStringLiteral("展示架索引缺失，原有内容已移至 {0}，展示架已从空开始。"), {aside});
    return {};
}

// A discard cannot outlive the program, and a write cut short by a crash leaves a hidden
// temporary file: both go at opening.
void FilmStore::removeStaleLeftovers() const
{
    for (const QString& name : listFolder(m_folder)) {
        const bool staging = name.startsWith(kDiscardPrefix) && parseUuidText(QStringView(name).mid(kDiscardPrefix.size()));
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
            continue;  // not ours: foreign files stay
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
    return adoptIncomingImage(writeIncomingImage(m_folder, image.size(), imported, png ? *png : pngData(image), created));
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
    incoming.temporaryPath = folder + u'/' + QLatin1String(kPartialFilePrefix) + QStringLiteral("incoming-")
        + record.posterFileName();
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
        insert(record);  // its index's folder flush makes the rename last too
    } catch (...) {
        removeItem(poster);
        throw;
    }
    // The record is stored: a sweep that cannot list the folder only leaves the evicted files
    // for the next sweep, and must not report the append as failed.
    try {
        pruneOrphans();
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "the orphan sweep failed; it runs again at the next change:" << error.message();
    }
    return record.id;
}

} // namespace vq
