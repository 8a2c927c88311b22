#include "shelf/store/FilmStore.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"
#include "platform/RegularFile.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/FileNames.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/FilmIndex.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace vq {

namespace {

const QString kIndexName = QStringLiteral("index.json");
const QString kDiscardPrefix = QStringLiteral(".discard-");

// Newest first; records with equal dates keep their order.
void sortNewestFirst(QList<FilmRecord>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const FilmRecord& a, const FilmRecord& b) { return a.created > b.created; });
}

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

} // namespace

QString FilmStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vorquell/FilmShelf");
}

FilmStore::FilmStore(QString folder)
    : m_folder(std::move(folder)), m_self(std::make_shared<FilmStore*>(this))
{
    m_index = std::make_unique<IndexWriter>(filePath(kIndexName));
    // Each index in place may free the files only older indexes named: swept on the main thread.
    m_index->onSettled = [weak = std::weak_ptr<FilmStore*>(m_self)] {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [weak] {
                    if (const std::shared_ptr<FilmStore*> self = weak.lock()) {
                        (*self)->sweepQuietly();
                    }
                },
                Qt::QueuedConnection);
        }
    };
    open();
}

FilmStore::~FilmStore()
{
    // Only the flush: what the newest index freed is swept at the next opening, and a folder
    // changed behind the store's back is left as it is.
    m_self.reset();
    waitForIndex();
}

bool FilmStore::waitForIndex()
{
    return m_index->flush();
}

bool FilmStore::flushIndex()
{
    const bool written = waitForIndex();
    sweepQuietly();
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

void FilmStore::open()
{
    makeFolderPath(m_folder, 0700);

    const QString indexPath = filePath(kIndexName);
    QList<FilmRecord> kept;
    if (itemExists(indexPath)) {
        QList<FilmRecord> decoded;
        try {
            decoded = decodeFilmIndex(readWholeFile(indexPath));
        } catch (const std::exception& error) {
            qCWarning(lcShelf) << "the shelf index" << indexPath << "cannot be read:" << error.what();
            throw PirkError(localized(QStringLiteral("展示架索引无法读取，暂存内容已保留。请重启后重试，或联系支持。")));
        }
        QSet<QUuid> seen;
        for (const FilmRecord& record : std::as_const(decoded)) {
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
                kept.append(record);
            }
        }
    } else {
        const QStringList names = listFolder(m_folder);
        if (std::any_of(names.begin(), names.end(), isItemFileName)) {
            qCWarning(lcShelf) << "the shelf folder" << m_folder << "holds items but no index";
            throw PirkError(localized(QStringLiteral("展示架索引缺失，暂存内容已保留。请重启后重试，或联系支持。")));
        }
    }

    m_index->writeNow(encodeFilmIndex(kept), namesOf(kept));
    m_records = kept;
    pruneOrphans();
    removeStaleLeftovers();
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

void FilmStore::saveIndex(const QList<FilmRecord>& records) const
{
    m_index->submit(encodeFilmIndex(records), namesOf(records));
}

void FilmStore::pruneOrphans() const
{
    QSet<QString> owned = m_index->heldNames();
    owned.unite(namesOf(m_records));
    for (const QString& name : listFolder(m_folder)) {
        if (name.startsWith(u'.') || owned.contains(name)) {
            continue;
        }
        const NameParts parts = splitFileName(name);
        if (parts.extension.isEmpty() || !parseUuidText(parts.stem)) {
            continue;  // not ours: "-poster.png" leftovers and foreign files stay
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
