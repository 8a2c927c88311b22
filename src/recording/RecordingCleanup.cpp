/*
 * Sweeps the direct entries of one or two folders and counts what it removes. The share-copies
 * folder is emptied of old entries but itself stays, while entries with a session prefix are
 * judged by age and by the recorded bytes inside them. Entries matching neither are left alone.
 * The caller passes in the time, so one sweep measures every age against the same moment.
 */
#include "recording/RecordingCleanup.h"

#include "foundation/SaveFolders.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingLog.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace vq::recording {

namespace {

// Seconds since the entry last changed; nullopt when its time cannot be read.
std::optional<double> ageOf(const QFileInfo& entry, const QDateTime& now)
{
    const QDateTime changed = entry.lastModified();
    if (!changed.isValid()) {
        return std::nullopt;
    }
    // A time in the future, as after the clock was set back, counts as age 0, so such an entry
    // looks new rather than getting a negative age.
    return std::max(0.0, double(changed.msecsTo(now)) / 1000.0);
}

bool removeEntry(const QFileInfo& entry)
{
    // A link to a folder is removed as a link; removeRecursively() is kept for real folders, so
    // nothing behind a link is deleted.
    const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                             : QFile::remove(entry.filePath());
    if (!removed) {
        qCDebug(lcRecording) << "clean-up could not remove" << entry.filePath();
    }
    return removed;
}

// Counts mp4 files directly in the folder, not in subfolders, so a session with only zero-byte
// segments or other files totals 0.
qint64 recordedBytes(const QString& folder)
{
    qint64 total = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix().toLower() == QLatin1String("mp4")) {
            total += std::max<qint64>(entry.size(), 0);
        }
    }
    return total;
}

int sweepShareCopies(const QString& folder, const QDateTime& now, double ageLimit)
{
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A share copy without a readable time is of no use to anyone: it counts as old.
        if (ageOf(entry, now).value_or(ageLimit) >= ageLimit && removeEntry(entry)) {
            ++removed;
        }
    }
    return removed;
}

bool isSessionFolderName(const QString& name)
{
    for (const QString& prefix : kRecordingSessionFolderPrefixes) {
        if (name.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

int sweepFolder(const QString& folder, const QDateTime& now, double sessionAgeLimit, double shareAgeLimit)
{
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name == kShareCopiesFolderName && entry.isDir() && !entry.isSymLink()) {
            removed += sweepShareCopies(entry.filePath(), now, shareAgeLimit);
            continue;
        }
        if (!isSessionFolderName(name)) {
            continue;
        }
        const std::optional<double> age = ageOf(entry, now);
        if (!age) {
            qCInfo(lcRecording) << "clean-up keeps" << entry.filePath() << "whose time cannot be read";
            continue;
        }
        // With the default limits, a folder of empty segments goes after 300 seconds, while one
        // holding a single recorded byte stays until 43,200. A plain file with a session prefix
        // counts as holding nothing.
        const bool holdsNothing = !entry.isDir() || recordedBytes(entry.filePath()) < 1;
        if ((holdsNothing && *age >= kEmptySessionFolderAge) || *age >= sessionAgeLimit) {
            if (removeEntry(entry)) {
                ++removed;
            }
        }
    }
    return removed;
}

} // namespace

int purgeStaleTemporaryFiles(const QString& temporaryFolder, const std::optional<QString>& extraFolder,
                             const QDateTime& now, const platform::Mounts& mounts, double sessionAgeLimit,
                             double shareAgeLimit)
{
    QStringList folders;
    if (!temporaryFolder.isEmpty()) {
        folders.append(temporaryFolder);
    }
    if (extraFolder && !extraFolder->isEmpty()
        && !foundation::missingVolumeName(QUrl::fromLocalFile(*extraFolder), mounts)
        && QFileInfo(*extraFolder).isDir()) {
        // Both paths are compared in cleaned form, so "/tmp/a/" and "/tmp/a" are not swept twice.
        const QString clean = QDir::cleanPath(*extraFolder);
        if (!folders.contains(clean) && clean != QDir::cleanPath(temporaryFolder)) {
            folders.append(clean);
        }
    }
    int removed = 0;
    for (const QString& folder : folders) {
        removed += sweepFolder(folder, now, sessionAgeLimit, shareAgeLimit);
    }
    return removed;
}

} // namespace vq::recording
