#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vq::platform {
class Mounts;
} // namespace vq::platform

namespace vq::recording {

// Prefixes of a session folder's name; the last is recognised but never made.
inline const QStringList kRecordingSessionFolderPrefixes = {
    QStringLiteral("VorquellRecording-"), QStringLiteral(".VorquellRecording-"), QStringLiteral("PirkRecording-")};
inline const QString kMergedRecordingName = QStringLiteral("Recording.mp4");
inline constexpr qint64 kRecordingRequiredFreeBytes = 314'572'800; // 300 MB

// "segment_%03d.mp4".
QString segmentFileName(int index);

// A new session folder (0700): in the private temporary folder, or hidden inside the recording
// folder when the two lie on different file systems (compared by st_dev). temporaryFolder
// defaults to the private one. Throws PlatformError.
QString makeRecordingSessionFolder(const QString& recordingFolder,
                                   std::optional<QString> temporaryFolder = std::nullopt);

// The files, in order, that exist and hold at least one byte.
QStringList usableSegments(const QStringList& paths);

// "Vorquell_Recording_yyyyMMdd_HHmmss_XXXXXX.mp4" for a local time and six characters of a UUID.
QString finalRecordingName(const QDateTime& localTime, const QString& uuidText);

// Moves a finished file into the recording folder under its final name (0600) without ever
// replacing a file there; removes the segments and then the session folder when the file came
// from one. Throws PirkError or PlatformError; a failed move leaves the file where it was.
QString moveRecordingToDestination(const QString& source, const QString& recordingFolder, const QDateTime& now);

// Joins the usable segments into output (0600), a normal MP4 with its index first: the samples
// are copied, and encoded again only when copying fails for a reason other than the disk. One
// usable segment is moved to output as it is. Off the main thread. Throws PirkError or PlatformError.
QString mergeRecordingSegments(const QStringList& segments, const QString& output);

// Free bytes of the file system that holds path (its nearest existing ancestor); nullopt when
// they cannot be read.
std::optional<qint64> availableCapacity(const QString& path);
using CapacityProbe = std::function<std::optional<qint64>(const QString&)>;

// Throws PirkError when the folder's disk is not connected or has less than bytes free.
void checkRecordingVolume(const QString& folder, qint64 bytes, const platform::Mounts& mounts,
                          const CapacityProbe& capacity = availableCapacity);

} // namespace vq::recording
