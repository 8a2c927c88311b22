#include "platform/TemporaryFolder.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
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
            *error = QStringLiteral("cannot create %1: %2").arg(QFile::decodeName(dir), QString::fromLocal8Bit(std::strerror(errno)));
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
    if (!ensurePrivateDirectory(dir, error)) {
        return std::nullopt;
    }
    return QFile::decodeName(dir);
}

} // namespace vq::platform
