#include "app/HandedFiles.h"

#include "app/AppLog.h"
#include "platform/TemporaryFolder.h"
#include "shelf/store/DataHome.h"
#include "shelf/store/FileSystem.h"
#include "shelf/store/FilmStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vq::app {

using shelf::DataHome;
using shelf::FilmStore;

namespace {

bool roundTrips(const QByteArray& bytes)
{
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

// Copies at most limit bytes; false when the source holds more (or cannot be read).
bool copyWithin(const QByteArray& from, const QByteArray& to, qint64 limit)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        return false;
    }
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    qint64 copied = 0;
    char buffer[1 << 16];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        copied += got;
        ok = copied <= limit && ::write(out, buffer, size_t(got)) == got;
    }
    ::close(in);
    if (out >= 0) {
        ::close(out);
        if (!ok) {
            ::unlink(to.constData());
        }
    }
    return ok;
}

} // namespace

QString HandedFiles::stagingFolder()
{
    // The running program opens what a later start staged: the path must mean the same there,
    // which a data folder reached through this process's descriptor does not.
    if (DataHome::isReadable()) {
        return DataHome::reachable() + QStringLiteral("/Vorquell/Handed");
    }
    QString error;
    if (const std::optional<QString> temporary = platform::privateTemporaryFolder(&error)) {
        return *temporary + QStringLiteral("/Handed");
    }
    qCWarning(lcApp) << "no folder to stage files in:" << error;
    return QFile::decodeName(DataHome::native()) + QStringLiteral("/Vorquell/Handed");
}

std::optional<QString> HandedFiles::usablePath(const QByteArray& argument, QString* error)
{
    QByteArray raw = argument;
    if (!raw.startsWith('/')) {
        // The working folder's own bytes: QDir::currentPath() loses a name that is not UTF-8.
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd) {
            *error =
                QStringLiteral("%1: %2").arg(QFile::decodeName(argument), QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        raw = QByteArray(cwd) + '/' + raw;
        std::free(cwd);
    }
    if (roundTrips(raw)) {
        return QDir::cleanPath(QFile::decodeName(raw));
    }
    // The readable name keeps every valid part; the invalid bytes show as replacement marks.
    const QString name = QFile::decodeName(raw.mid(raw.lastIndexOf('/') + 1));
    const QString folder = stagingFolder() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString staged = folder + u'/' + (name.isEmpty() ? QStringLiteral("file") : name);
    try {
        shelf::makeFolderPath(folder, 0700);
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    const QByteArray target = QFile::encodeName(staged);
    if (::link(raw.constData(), target.constData()) == 0) {
        qCInfo(lcApp) << "a file whose name is not UTF-8 is hung through a link:" << staged;
        return staged;
    }
    const int linkError = errno;
    if (copyWithin(raw, target, FilmStore::kCopyLimit)) {
        qCInfo(lcApp) << "a file whose name is not UTF-8 is hung through a copy:" << staged;
        return staged;
    }
    shelf::removeItem(folder);
    *error = QStringLiteral("%1: %2").arg(QFile::decodeName(raw), QString::fromLocal8Bit(std::strerror(linkError)));
    return std::nullopt;
}

void HandedFiles::release(const QString& path)
{
    const QString staging = stagingFolder() + u'/';
    const qsizetype end = path.startsWith(staging) ? path.indexOf(u'/', staging.size()) : -1;
    if (end < 0) {
        return;
    }
    // A link to a file past the copy limit stays: the shelf keeps such a file by reference.
    if (QFileInfo(path).size() > FilmStore::kCopyLimit) {
        qCInfo(lcApp) << "a linked file past the copy limit stays where the shelf refers to it:" << path;
        return;
    }
    shelf::removeItem(path.left(end));
}

} // namespace vq::app
