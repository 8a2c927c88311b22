/*
 * Answers whether a path is a mount point by looking for it in the kernel's mount table, or by
 * comparing device numbers when that table cannot be opened. It also finds the name of the current
 * user and chooses between the real and the fake mount service.
 */
#include "platform/LinuxMounts.h"

#include "platform/FakeMounts.h"
#include "platform/Services.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vq::platform {

namespace {

// mountinfo escapes space, tab, newline and backslash as \ooo.
QString decodeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash needs three more characters to be an escape: "\040" is octal for 32, a
        // space. Anything that does not parse, or exceeds 255, is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code >= 0 && code < 256) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

bool differsFromParentDevice(const QString& path)
{
    struct stat self {};
    struct stat parent {};
    const QByteArray native = QFile::encodeName(path);
    const QByteArray parentNative = QFile::encodeName(QDir::cleanPath(path + QStringLiteral("/..")));
    if (::stat(native.constData(), &self) != 0 || !S_ISDIR(self.st_mode)) {
        return false;
    }
    if (::stat(parentNative.constData(), &parent) != 0) {
        return false;
    }
    // A mounted folder normally lies on another device than its parent. The root folder is its own
    // parent, so there the equal inode decides.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

} // namespace

QStringList parseMountInfo(const QByteArray& mountInfo)
{
    QStringList points;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The mount point is the fifth field: "25 1 8:2 / /home rw" gives "/home". The empty piece
        // after the last newline has too few fields and is skipped.
        if (fields.size() >= 5) {
            points.append(decodeMountField(fields.at(4)));
        }
    }
    return points;
}

bool LinuxMounts::isMountPoint(const QString& path) const
{
    // The table is compared by whole strings, so "/media/disk/" must first lose its trailing
    // slash.
    const QString clean = QDir::cleanPath(path);
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (table.open(QIODevice::ReadOnly)) {
        // /proc files report size 0, so read to the end rather than by size.
        return parseMountInfo(table.readAll()).contains(clean);
    }
    return differsFromParentDevice(clean);
}

QString currentUserName()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name) {
        // The entry lies in storage that later passwd calls may overwrite, so the name is copied
        // at once.
        return QString::fromLocal8Bit(entry->pw_name);
    }
    return QString::fromLocal8Bit(qgetenv("USER"));
}

template <>
std::shared_ptr<Mounts> makeDefaultService<Mounts>()
{
    if (useFakes()) {
        return std::make_shared<FakeMounts>();
    }
    return std::make_shared<LinuxMounts>();
}

} // namespace vq::platform
