#include "platform/TemporaryFolder.h"

#include "platform/PlatformLog.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <mutex>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vq::platform {

namespace {

// Creates dir 0700 when missing, then checks with lstat that it is a real directory owned by us
// and closed to everyone else.
bool ensurePrivateDirectory(const QByteArray& dir, QString* error)
{
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) {
        if (error) {
            *error = QStringLiteral("cannot create %1: %2")
                         .arg(QFile::decodeName(dir), QString::fromLocal8Bit(std::strerror(errno)));
        }
        return false;
    }
    struct stat info {};
    if (::lstat(dir.constData(), &info) != 0) {
        if (error) {
            *error = QStringLiteral("cannot inspect %1").arg(QFile::decodeName(dir));
        }
        return false;
    }
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) {
        if (error) {
            *error = QStringLiteral("%1 is not a directory").arg(QFile::decodeName(dir));
        }
        return false;
    }
    if (info.st_uid != ::getuid()) {
        if (error) {
            *error = QStringLiteral("%1 belongs to another user").arg(QFile::decodeName(dir));
        }
        return false;
    }
    if ((info.st_mode & 0077) != 0) {
        if (error) {
            *error = QStringLiteral("%1 is open to other users").arg(QFile::decodeName(dir));
        }
        return false;
    }
    return true;
}

// Where the folder goes when the usual place is taken: the user's own cache folder, which no
// other user can have made first.
QByteArray fallbackFolder()
{
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (cache.isEmpty() || !cache.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        if (home.isEmpty() || !home.startsWith('/')) {
            return {};
        }
        cache = home + "/.cache";
    }
    // The cache folder itself may be missing; it is the user's to make, with the usual mode.
    if (::mkdir(cache.constData(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return cache + "/vorquell-runtime";
}

} // namespace

std::optional<QString> privateTemporaryFolder(QString* error)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QByteArray dir;
    if (!runtime.isEmpty() && runtime.startsWith('/')) {
        dir = runtime + "/vorquell";
    } else {
        dir = "/tmp/vorquell-" + QByteArray::number(static_cast<qulonglong>(::getuid()));
    }
    QString refused;
    if (ensurePrivateDirectory(dir, &refused)) {
        return QFile::decodeName(dir);
    }
    // Someone else may have made the folder first (in /tmp anyone can): the guard stays, and
    // the program goes on in a folder of the user's own rather than not starting at all.
    const QByteArray fallback = fallbackFolder();
    QString fallbackRefused = QStringLiteral("no cache folder");
    if (!fallback.isEmpty() && ensurePrivateDirectory(fallback, &fallbackRefused)) {
        static std::once_flag told;
        std::call_once(told, [&] {
            qCWarning(lcPlatform).noquote()
                << "private temporary folder:" << refused << "- using" << QFile::decodeName(fallback);
        });
        return QFile::decodeName(fallback);
    }
    if (error) {
        *error = QStringLiteral("%1; %2").arg(refused, fallbackRefused);
    }
    return std::nullopt;
}

} // namespace vq::platform
