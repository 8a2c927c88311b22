// The Downloads folder of this desktop, for the received-images intake.
#include "shelf/import/AirDropFolderAccess.h"

#include "shelf/ShelfLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vq::shelf {

namespace {

// Longest attribute value, in bytes, that extendedAttribute will allocate a buffer for; a longer
// one is answered as if it were absent.
constexpr ssize_t kLargestAttribute = 65'536;

// The only state is the watch: an inotify descriptor and the notifier that listens on it, set by
// watch() and released by unwatch(). The other methods ask the file system afresh at each call.
class LocalAirDropFolderAccess final : public AirDropFolderAccess {
public:
    std::optional<QByteArray> extendedAttribute(const QString& path, const QString& name) const override
    {
        // Linux keeps attributes of other systems in the user namespace.
        const QByteArray native = QFile::encodeName(path);
        const QByteArray key = "user." + name.toUtf8();
        // A call without a buffer only reports the size of the value. The "l" form looks at a
        // symbolic link itself and not at its target.
        const ssize_t size = ::lgetxattr(native.constData(), key.constData(), nullptr, 0);
        // A failed call (-1) and an empty value (0) both end here, so an empty attribute reads as
        // a missing one.
        if (size < 1 || size > kLargestAttribute) {
            return std::nullopt;
        }
        QByteArray value(size, '\0');
        // The value can change between the two calls. If it grew, this call fails and gives
        // nullopt; if it shrank, the truncate below drops the zero bytes left at the end of the
        // buffer.
        const ssize_t read = ::lgetxattr(native.constData(), key.constData(), value.data(), size_t(size));
        if (read <= 0) {
            return std::nullopt;
        }
        value.truncate(std::min(size, read));
        return value;
    }

    std::optional<QVariantMap> quarantineProperties(const QString&) const override
    {
        return std::nullopt; // no such store of properties on this desktop
    }

    std::optional<QString> downloadsFolder() const override
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            return std::nullopt;
        }
        return folder;
    }

    Listing list(const QString& folder) const override
    {
        Listing listing;
        const QByteArray native = QFile::encodeName(folder);
        DIR* directory = ::opendir(native.constData());
        if (!directory) {
            // Taken at once, before another call can change errno.
            listing.error = errno;
            return listing;
        }
        while (const dirent* entry = ::readdir(directory)) {
            // Skips "." and ".." along with hidden files. The names keep the order the directory
            // gives them, which is not sorted.
            if (entry->d_name[0] != '.') {
                listing.names.append(QFile::decodeName(entry->d_name));
            }
        }
        ::closedir(directory);
        return listing;
    }

    std::optional<AirDropFileStatus> status(const QString& path) const override
    {
        struct stat entry {};
        // lstat does not follow links, so a symbolic link to an image comes out with regular
        // false.
        if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) {
            return std::nullopt;
        }
        AirDropFileStatus status;
        // Inode numbers repeat across file systems, so the device is part of the key: device 2049
        // and inode 131 give "2049:131". A rename within the file system leaves the key as it was.
        status.inodeKey = QStringLiteral("%1:%2").arg(qulonglong(entry.st_dev)).arg(qulonglong(entry.st_ino));
        status.size = qint64(entry.st_size);
        status.modifiedNs = qint64(entry.st_mtim.tv_sec) * 1'000'000'000 + entry.st_mtim.tv_nsec;
        status.regular = S_ISREG(entry.st_mode);
        return status;
    }

    std::optional<QByteArray> read(const QString& path) const override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        QByteArray bytes = file.readAll();
        // readAll returns what it got even when reading broke off, so the error state is what
        // tells a partial file from a whole one.
        if (file.error() != QFileDevice::NoError) {
            return std::nullopt;
        }
        return bytes;
    }

    // Returns 0 or an errno value. The notifier belongs to the calling thread, whose event loop
    // must run for onChange to be called.
    int watch(const QString& folder, std::function<void()> onChange) override
    {
        // The earlier watch ends first, so after a failure below nothing is watched.
        unwatch();
        // Without IN_NONBLOCK the draining loop below would block the event loop once the queue is
        // empty. IN_CLOEXEC keeps the descriptor out of programs started later.
        const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        // A writer's close is watched besides the entries coming and going: a file written in
        // pieces changes nothing in the folder's listing until its writer lets go of it.
        constexpr uint32_t kEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_CLOSE_WRITE
            | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        if (::inotify_add_watch(fd, QFile::encodeName(folder).constData(), kEvents) < 0) {
            // Saved because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            return error;
        }
        m_inotify = fd;
        m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        // The notifier is also the context object, so destroying it drops the connection and the
        // stored onChange.
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [fd, onChange = std::move(onChange)] {
                             // Aligned for the event records the kernel writes, and large enough
                             // for one with the longest file name, below which read would fail.
                             alignas(inotify_event) char events[4096];
                             bool any = false;
                             // Emptying the queue turns a burst of events into a single onChange.
                             while (::read(fd, events, sizeof events) > 0) {
                                 any = true; // the scan looks at the whole folder: which entry changed does not matter
                             }
                             if (any) {
                                 onChange();
                             }
                         });
        return 0;
    }

    void unwatch() override
    {
        // The notifier must go before its descriptor is closed, or it would be listening on a
        // number the system may hand out again. The -1 makes a second call harmless.
        m_notifier.reset();
        if (m_inotify >= 0) {
            ::close(m_inotify);
            m_inotify = -1;
        }
    }

    // The descriptor is a plain int that nothing else closes.
    ~LocalAirDropFolderAccess() override { unwatch(); }

    bool moveToTrash(const QString& path) override
    {
        QFile file(path);
        // A failure is an ordinary result here: it is logged and returned as false, not thrown,
        // and the file stays where it was.
        if (!file.moveToTrash()) {
            qCInfo(lcShelf) << "a received file stays in Downloads: it could not be moved to the Trash:"
                            << file.errorString();
            return false;
        }
        return true;
    }

private:
    int m_inotify = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

std::unique_ptr<AirDropFolderAccess> makeLocalAirDropFolderAccess()
{
    return std::make_unique<LocalAirDropFolderAccess>();
}

} // namespace vq::shelf
