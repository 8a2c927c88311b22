#pragma once

#include "platform/Mounts.h"
#include "platform/Preferences.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vq::foundation {

// Preference keys of the two save folders: absolute paths; absent, empty or relative values
// mean the default folder.
inline const QString kScreenshotSaveFolderKey = QStringLiteral("screenshotSaveFolder");
inline const QString kRecordingSaveFolderKey = QStringLiteral("recordingSaveFolder");

// The user's Pictures folder (XDG), else "Pictures" in the home folder.
QString picturesFolderPath();

// The former default screenshot folder: Pictures/Pirk.
QUrl legacySaveFolderURL();
// The screenshot folder: the preference when it is an absolute path other than the legacy
// folder, else Pictures/Vorquell/Screenshots. Resolved anew on every call; any thread.
QUrl screenshotFolderURL(const platform::Preferences& preferences);
// The recording folder: the preference when absolute, else Pictures/Vorquell/Recordings.
QUrl recordingFolderURL(const platform::Preferences& preferences);

using SaveFolderResolver = std::function<QUrl(const platform::Preferences&)>;

// How a save folder is named in menus and messages: the localised default name (defaultNameKey,
// passed as textKey("Vorquell/截图") or textKey("Vorquell/录屏")) when the resolved folder is
// Pictures/Vorquell/<subfolder>, else the last component of the folder's path.
QString saveFolderDisplayName(const platform::Preferences& preferences, const SaveFolderResolver& resolver,
                              const QString& subfolder, const QString& defaultNameKey);

// The name of the removable disk a folder lives on when that disk is not connected, else nullopt.
// Removable disks live in /media/<user>/<disk>, /run/media/<user>/<disk>, /media/<disk> and
// /mnt/<disk>; one counts as connected only when its folder is a mount point. Any thread.
std::optional<QString> missingVolumeName(const QUrl& folder, const platform::Mounts& mounts,
                                         const QString& userName = platform::currentUserName());

} // namespace vq::foundation
