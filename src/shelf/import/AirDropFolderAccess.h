#pragma once

#include "shelf/import/AirDropOrigin.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vq::shelf {

// An entry as lstat sees it, links not followed. The inode key ("device:inode") stays with a file
// through a rename, so a download keeps it when it takes its final name.
struct AirDropFileStatus {
    QString inodeKey;
    qint64 size = 0;
    qint64 modifiedNs = 0; // since 1970
    bool regular = false;
};

// The Downloads folder as the intake sees it: the folder, its listing, its entries, their
// metadata, a watch for changes and the Trash. Called on the intake's worker thread, except
// downloadsFolder (any thread).
class AirDropFolderAccess : public FileOriginAttributes {
public:
    struct Listing {
        QStringList names; // hidden entries left out
        int error = 0; // errno of a failed listing
    };

    virtual std::optional<QString> downloadsFolder() const = 0;
    virtual Listing list(const QString& folder) const = 0;
    virtual std::optional<AirDropFileStatus> status(const QString& path) const = 0;
    // The whole file, or none when it cannot be read.
    virtual std::optional<QByteArray> read(const QString& path) const = 0;
    // Starts watching the folder; 0, or the errno that kept it from being watched. onChange runs
    // on the thread that called watch.
    virtual int watch(const QString& folder, std::function<void()> onChange) = 0;
    virtual void unwatch() = 0;
    virtual bool moveToTrash(const QString& path) = 0;
};

// The real folder: the user's XDG Downloads folder, lstat, inotify through Qt and the desktop's
// Trash. The origin attributes are read from the user namespace of the extended attributes, where
// no receiver on this desktop writes them.
std::unique_ptr<AirDropFolderAccess> makeLocalAirDropFolderAccess();

} // namespace vq::shelf
