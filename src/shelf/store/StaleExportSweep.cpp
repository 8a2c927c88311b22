/*
 * Goes through the fixed export folders and removes entries that bear the folder's prefix and were
 * last modified more than kMaximumAge ago. The clock is read once, so all entries are measured
 * against the same moment, and a failure on one folder or entry does not stop the rest.
 */
#include "shelf/store/StaleExportSweep.h"

#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/TemporaryFolder.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/FileSystem.h"

#include <QFile>

#include <sys/stat.h>

namespace vq::shelf {

namespace {

// In seconds, like the wall time it is compared with.
constexpr double kMaximumAge = 86'400.0;

struct ExportFolder {
    const char* name;
    const char* prefix;
};
constexpr ExportFolder kExportFolders[] = {
    {"Vorquell-Drag-Exports", "Vorquell-"},
    {"Pirk-Drag-Exports", "Pirk-"},
};

} // namespace

void sweepStaleDragExports()
{
    const auto temporary = platform::privateTemporaryFolder();
    if (!temporary) {
        return;
    }
    const double now = platform::service<platform::Clock>().wallTime();
    for (const ExportFolder& exports : kExportFolders) {
        const QString folder = *temporary + u'/' + QLatin1String(exports.name);
        QStringList names;
        try {
            names = listFolder(folder);
        } catch (const std::exception& error) {
            // A missing folder is simply empty.
            qCDebug(lcShelf) << "no stale exports swept in" << folder << ":" << error.what();
            continue;
        }
        for (const QString& name : names) {
            if (!name.startsWith(QLatin1String(exports.prefix))) {
                continue;
            }
            const QString path = folder + u'/' + name;
            struct stat status {};
            // lstat describes a symbolic link itself, so the link's own age decides and not its
            // target's.
            if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
                continue;
            }
            const double modified = double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
            // An entry exactly a day old stays, and so does one dated in the future, whose age is
            // negative.
            if (now - modified > kMaximumAge) {
                removeItem(path);
            }
        }
    }
}

} // namespace vq::shelf
