#pragma once

#include "shelf/store/FilePosterOutput.h"
#include "shelf/store/FilmRecord.h"
#include "shelf/store/FolderLock.h"
#include "shelf/store/IndexWriter.h"
#include "shelf/store/RecordingShelfMedia.h"
#include "shelf/store/ResolvedShelfImport.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vq::shelf {

// The shelf's store: at most ten records, newest first, with their files in one folder and the
// index "index.json" beside them. Every change writes the new index first and only then takes
// the new records, so a failed write changes nothing. The index is put in place (flushed and
// renamed) by a worker, in order; a file leaves the folder only once no index on disk or on its
// way names it, so a crash leaves the old or the new index, never a record without its files.
// A change counts as done once its index is handed over: when the program is killed before the
// worker put it in place, the next opening adopts it. One program at a time: the folder is
// locked for the store's life. Main thread only, apart from that worker.
class FilmStore {
public:
    static constexpr int kCapacity = 10;
    static constexpr double kUndoWindow = 30.0; // seconds

    // The result of an insert.
    struct AppendOutcome {
        QUuid id;
        qint64 evictedCount = 0;
        bool reachedCapacity = false; // fewer than ten before, exactly ten after, none evicted
        bool operator==(const AppendOutcome&) const = default;
    };

    // The last discarded batch: its records in store order, the ids of every record held just
    // before the discard, and the staging folder with hard links of the records' files.
    struct DiscardedBatch {
        QList<FilmRecord> records;
        QList<QUuid> order;
        QString directory;
    };

    // "Vorquell/FilmShelf" in the user's data folder (DataHome: reachable whatever its name).
    static QString defaultFolder();

    // Opens or creates the store: folder 0700 and locked, index read (or the newest whole one a
    // killed run left on its way) and its records checked against the files, the index
    // rewritten, unowned files swept, stale discard folders removed. An unreadable index is set
    // aside with the item files into a folder of their own, and the store starts empty (see
    // openingNotice); so are the item files of a folder whose index is missing: the store never
    // starts empty over existing captures. Throws PirkError when another program holds the
    // store, or the items cannot be set aside.
    explicit FilmStore(QString folder);
    FilmStore(const FilmStore&) = delete;
    FilmStore& operator=(const FilmStore&) = delete;
    // Waits until the newest index is in place: the quit flush.
    ~FilmStore();

    const QString& folder() const { return m_folder; }
    QString filePath(const QString& name) const { return m_folder + u'/' + name; }
    const QList<FilmRecord>& records() const { return m_records; }
    const FilmRecord* record(const QUuid& id) const;
    QList<QUuid> pendingImageIds() const { return m_pendingImages.keys(); }
    bool hasPendingImage(const QUuid& id) const { return m_pendingImages.contains(id); }
    const std::optional<AppendOutcome>& lastAppendOutcome() const { return m_lastAppendOutcome; }
    const std::optional<DiscardedBatch>& discarded() const { return m_discarded; }
    std::optional<double> discardUndoExpiresAt() const { return m_discardUndoExpiresAt; }
    // What the user is to be told once about this opening (the index set aside), or nothing.
    const std::optional<QString>& openingNotice() const { return m_openingNotice; }

    // Hands records (not yet the store's) over to be written to "index.json", mode 0600. Throws
    // when the new index cannot be written, with nothing handed over.
    void saveIndex(const QList<FilmRecord>& records, QStringList flushFirst = {}) const;
    // Waits until every index handed over is in place. False when the newest could not be
    // written.
    bool waitForIndex();
    // Calls done on the main thread once every change made so far is on disk, flushed (at once
    // when it already is): kept true, or false when its index could not be written. What is
    // reported as kept waits for this, so that a power cut cannot take it back; the main thread
    // never waits for the disk. Dropped with the store.
    void whenKept(std::function<void(bool kept)> done);
    // waitForIndex, then sweeps the files the index freed.
    bool flushIndex();
    // Deletes the UUID-named entries no record owns and no index on disk or on its way names.
    // Throws only when the folder cannot be listed.
    void pruneOrphans() const;
    // Places a new record newest first, evicting the oldest beyond ten. Throws with nothing changed.
    AppendOutcome insert(const FilmRecord& record);
    // insert() of an image record whose picture is only in memory for now (a stitch): the image
    // is pending until its deferred write. Throws with nothing changed.
    AppendOutcome insertPending(const FilmRecord& record, const QImage& image);

    // Adds an image item; png, when given, already holds the image's PNG encoding; created is in
    // seconds since 2001 (ReferenceDate.h). Returns the new id. Throws with nothing changed.
    QUuid appendImage(const QImage& image, bool imported, const std::optional<QByteArray>& png, double created);

    // appendImage in two halves, so the slow file write can leave the main thread: the first
    // writes the new record's poster under a temporary name (any thread; touches no store
    // state), the second, on the main thread, moves it into place and inserts the record. A
    // crash in between leaves only a temporary file, which the next opening sweeps away.
    struct IncomingImage {
        FilmRecord record;
        QString temporaryPath;
    };
    static IncomingImage writeIncomingImage(const QString& folder, QSize size, bool imported, const QByteArray& png,
                                            double created);
    // Throws with nothing changed (the temporary file removed).
    QUuid adoptIncomingImage(const IncomingImage& incoming);

    // Edited images. updateImage keeps the image pending and returns the new revision (0 when
    // stored as absent), or nullopt for a missing or non-image record; throws when the index
    // cannot be written, leaving the record and the pending image as they were.
    std::optional<qint64> updateImage(const QUuid& id, const QImage& image, std::optional<qint64> revision);
    // Writes PNG data encoded elsewhere, unless a newer edit replaced image meanwhile. Throws.
    void commitEncodedImage(const QUuid& id, const QImage& image, const QByteArray& png);
    // Encodes and writes a pending image now. Throws; the image stays pending then.
    void flushPendingImage(const QUuid& id);

    // The full image of an image record (pending edit first); null when there is none.
    QImage loadImage(const QUuid& id);
    // The card thumbnail (pending edit first); null when the record or its poster is missing.
    QImage thumbnail(const QUuid& id);

    // Marks image records as opened in the comparison window. Throws when the index cannot be written.
    void markCompared(const QList<QUuid>& ids);
    // Removes one record for good (its pending image written first). Throws on an index failure.
    void remove(const QUuid& id);

    // Discard with undo: the records leave the store, their files wait as hard links in a
    // staging folder until the batch is purged. Returns how many went. Throws with nothing changed.
    int discard(const QSet<QUuid>& ids);
    bool canUndoDiscard() const;
    // Purges the batch when its deadline has passed at date (seconds since 2001).
    bool finalizeExpiredDiscard(double date);
    void purgeDiscarded();
    // Brings the last batch back; the records take the store's order (newest first, the former
    // order on equal dates), the oldest beyond ten going. Returns how many came back. Throws with
    // nothing changed, the batch kept for another try.
    int undoDiscard();

    // Imports. Each adder places the item's files, inserts the record and sweeps orphans; a
    // failure before the record is committed removes what it placed and throws PirkError.
    // A video or file that cannot be cloned is copied up to this size, else kept by reference.
    static constexpr qint64 kCopyLimit = 256'000'000;
    // An image file with its decoded (upright) image; created in seconds since 2001.
    QUuid importImageFile(const QString& path, const QImage& image, double created);
    // A finished recording saved at savedPath; moveIn, when given, is moved into the store.
    QUuid appendRecording(const QString& savedPath, const RecordingShelfMedia& media,
                          const std::optional<QString>& moveIn = std::nullopt);
    QUuid importVideoFile(const QString& path, const RecordingShelfMedia& media);
    QUuid importFile(const QString& path, const poster::Output& output, bool keepByReference);

    // An import made ready off the main thread: the item's files (poster, and the copy of a
    // video, file or image file) are written under hidden temporary names in the store folder,
    // which the orphan sweep skips and the next opening removes. Adopting it moves them into
    // place and inserts the record; dropping it unadopted removes them. The adders above are
    // the two steps at once.
    class PreparedImport {
    public:
        PreparedImport() = default;
        PreparedImport(const PreparedImport&) = delete;
        PreparedImport& operator=(const PreparedImport&) = delete;
        ~PreparedImport();

    private:
        friend class FilmStore;
        QString m_folder;
        ResolvedShelfImport m_item; // for the kinds that are added when adopted
        std::optional<FilmRecord> m_record;
        QList<std::pair<QString, QString>> m_files; // temporary path, final name
    };
    // Any thread; reads no store state. Places what the item's adder places (an image without
    // a file gets its PNG poster, as appendImage); an image file's payload is copied while its
    // poster is encoded. Throws PirkError, leaving nothing behind.
    static std::shared_ptr<PreparedImport> prepareImport(const QString& folder, const ResolvedShelfImport& item);
    // prepareImport for a record made beforehand by importRecord (its id names the files).
    static std::shared_ptr<PreparedImport> prepareImport(const QString& folder, const ResolvedShelfImport& item,
                                                         FilmRecord record);
    // The record an import of item becomes, with a fresh id; an image item without its decoded
    // image takes its imageSize. Any thread.
    static FilmRecord importRecord(const ResolvedShelfImport& item);
    // Main thread, once: the prepared item becomes a record created at created (seconds since
    // 2001). Returns the new id. Throws with nothing changed in the store; what was prepared
    // goes when the prepared import is dropped.
    QUuid adoptImport(PreparedImport& prepared, double created);

    // Arriving imports: a record shown at once while a worker still writes its files. It is held
    // like any other but left out of every index until its files are in place, so neither a
    // crash nor a failed write can leave an index that names a file that is not there. files
    // waits for that worker and gives its prepared import (null when it failed). Whatever needs
    // the record's files (its image, a copy, a discard, an edit) settles it first, and so does
    // the store's end: nothing is lost at quit. Throws with nothing changed, as insert.
    using ArrivingFiles = std::function<std::shared_ptr<PreparedImport>()>;
    AppendOutcome insertArriving(const FilmRecord& record, ArrivingFiles files);
    bool isArriving(const QUuid& id) const { return m_arriving.contains(id); }
    // Waits for the record's files (at once when its worker is done) and moves them in, or takes
    // the record out of the store when they could not be written.
    enum class Arrival { stored, failed, gone };
    Arrival settleArriving(const QUuid& id);
    void settleAllArriving();

    // Saving and hand-out copies.
    struct SaveAllOutcome {
        int newlySaved = 0;
        int alreadySaved = 0;
        QList<QUuid> failed;
    };
    // Copies the item into folder under a free name (or answers the copy already there) and
    // records it. Returns the saved file's path. Throws PirkError.
    QString save(const QUuid& id, const QString& folder);
    void markSaved(const QUuid& id, const QString& savedPath);
    SaveAllOutcome saveAll(const QString& folder);
    // A file to hand to another program: a fresh copy in folder (default: the private
    // "Vorquell-Drag-Exports"), or the source of an item kept by reference. Throws PirkError.
    QString exportURL(const QUuid& id, const std::optional<QString>& folder = std::nullopt);
    // exportURL in two steps, so that the copy can leave the main thread: the plan is made on the
    // main thread, the copy (makeHandOut, which touches no store state) anywhere. The plan of an
    // item kept by reference has no source and hands out its target as it is.
    struct HandOutPlan {
        QString source;
        QString outbox;
        std::optional<QString> holder; // a folder of its own, for a copy that keeps its name
        QString target;
    };
    HandOutPlan planHandOut(const QUuid& id, const std::optional<QString>& folder = std::nullopt);
    static QString makeHandOut(const HandOutPlan& plan);
    // The record's content file, or none.
    std::optional<QString> payloadURL(const QUuid& id);

private:
    static void describeImageFile(FilmRecord& record, const ResolvedShelfImport& item);
    static void prepareImageFiles(PreparedImport& prepared, FilmRecord& record, const ResolvedShelfImport& item);
    static void prepareVideoFiles(PreparedImport& prepared, FilmRecord& record, const ResolvedShelfImport& item);
    static void prepareFileFiles(PreparedImport& prepared, FilmRecord& record, const ResolvedShelfImport& item);
    QString contentFilePath(const FilmRecord& record) const;
    void open();
    enum class IndexState { unreadable, missing };
    QList<FilmRecord> setAsideItems(IndexState index);
    // pruneOrphans that also keeps the files named in alsoKept.
    void sweep(const QSet<QString>& alsoKept) const;
    void removeStaleLeftovers() const;
    // A staging folder still needed until the index that brought its records back is on disk.
    void removeOnceIndexDurable(const QString& directory);
    void removeFoldersNoLongerNeeded();
    // pruneOrphans, logging a failure (the next change sweeps again).
    void sweepQuietly() const;
    bool ownsAllFiles(const FilmRecord& record) const;
    void writePoster(const FilmRecord& record, const QByteArray& png) const;
    void keepPendingImagesOf(const QList<FilmRecord>& records);
    int indexOf(const QUuid& id) const;

    QString m_folder;
    std::unique_ptr<FolderLock> m_lock; // outlives the index writer's last write
    std::unique_ptr<IndexWriter> m_index;
    // Lets the worker ask for a sweep on the main thread while the store lives.
    std::shared_ptr<FilmStore*> m_self;
    QList<FilmRecord> m_records;
    QHash<QUuid, QImage> m_pendingImages;
    QHash<QUuid, ArrivingFiles> m_arriving;
    std::optional<AppendOutcome> m_lastAppendOutcome;
    std::optional<DiscardedBatch> m_discarded;
    std::optional<double> m_discardUndoExpiresAt;
    std::optional<QString> m_openingNotice;
    QList<std::pair<quint64, QString>> m_foldersAwaitingIndex; // index sequence, folder
    QList<std::pair<quint64, std::function<void(bool)>>> m_awaitingKept; // index sequence, done
    void reportKept();
};

} // namespace vq::shelf
