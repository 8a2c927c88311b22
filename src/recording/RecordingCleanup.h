#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vq::platform {
class Mounts;
} // namespace vq::platform

namespace vq::recording {

inline constexpr double kRecordingSessionFolderAgeLimit = 43'200.0; // 12 hours
inline constexpr double kShareCopyAgeLimit = 3'600.0;
inline constexpr double kEmptySessionFolderAge = 300.0;
inline const QString kShareCopiesFolderName = QStringLiteral("Vorquell-Share");

// What earlier runs left behind in temporaryFolder and, when its disk is connected and it exists,
// extraFolder (the recording folder): the share copies older than shareAgeLimit, and the session
// folders that hold no recorded byte and are 5 minutes old, or are sessionAgeLimit old whatever
// they hold. A session folder whose time cannot be read is kept: it may hold the only copy of a
// recording. Errors skip the entry. Returns how many entries were removed. Any thread.
int purgeStaleTemporaryFiles(const QString& temporaryFolder, const std::optional<QString>& extraFolder,
                             const QDateTime& now, const platform::Mounts& mounts,
                             double sessionAgeLimit = kRecordingSessionFolderAgeLimit,
                             double shareAgeLimit = kShareCopyAgeLimit);

} // namespace vq::recording
