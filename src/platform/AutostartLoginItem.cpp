/*
 * Turns starting at login on and off by writing or deleting one desktop entry file. That file is
 * the only state: status() reads it afresh on each call, so it sees edits made by the user or the
 * desktop. registerItem() writes the program's path through execQuoted(), and status() takes a
 * path back out with execPath() to check that it can still be run.
 */
#include "platform/AutostartLoginItem.h"

#include "platform/FakeLoginItem.h"
#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vq::platform {

namespace {

// Desktop entry values escape backslashes; Exec arguments are quoted when they hold spaces.
QString execQuoted(const QString& path)
{
    // Two layers of escaping are applied at once: the quoted argument needs a backslash before the
    // character, and the entry value doubles that backslash. So $ is written as \\$ and a
    // backslash as four. Backslashes go first, or those added for the other characters would be
    // escaped again.
    QString escaped = path;
    escaped.replace('\\', QStringLiteral("\\\\\\\\"))
        .replace('"', QStringLiteral("\\\\\""))
        .replace('`', "\\\\`")
        .replace('$', QStringLiteral("\\\\$"));
    return QStringLiteral("\"") + escaped + QStringLiteral("\"");
}

QString execPath(const QByteArray& entry)
{
    for (const QByteArray& rawLine : entry.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1String("Exec="))) {
            QString value = line.mid(5).trimmed();
            if (value.startsWith('"')) {
                const qsizetype end = value.indexOf('"', 1);
                // For "/opt/a b/x" --y the closing quote is at 11, so the 10 characters from 1 are
                // taken and the arguments dropped.
                value = value.mid(1, end - 1);
                value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            } else {
                value = value.section(' ', 0, 0);
            }
            return value;
        }
    }
    return {};
}

QByteArray entryValue(const QByteArray& entry, const char* key)
{
    for (const QByteArray& line : entry.split('\n')) {
        // The = is part of the match, so a longer key that begins the same way is not taken.
        if (line.trimmed().startsWith(QByteArray(key) + '=')) {
            return line.trimmed().mid(qstrlen(key) + 1).trimmed();
        }
    }
    return {};
}

} // namespace

AutostartLoginItem::AutostartLoginItem(QString entryPath, QString executable)
    : m_entryPath(std::move(entryPath)), m_executable(std::move(executable))
{
    if (m_entryPath.isEmpty()) {
        m_entryPath = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                          .filePath(QStringLiteral("autostart/vorquell.desktop"));
    }
    if (m_executable.isEmpty()) {
        m_executable = QCoreApplication::applicationFilePath();
    }
}

LoginItem::Status AutostartLoginItem::status() const
{
    QFile file(m_entryPath);
    if (!file.exists()) {
        return Status::notRegistered;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return Status::unknown;
    }
    const QByteArray entry = file.read(64 * 1024);
    // A missing key reads as empty and equals neither word, so an entry without these keys goes on
    // to the program check.
    if (entryValue(entry, "Hidden") == "true" || entryValue(entry, "X-GNOME-Autostart-enabled") == "false") {
        return Status::notRegistered;
    }
    const QString program = execPath(entry);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        return Status::notFound;
    }
    return Status::enabled;
}

bool AutostartLoginItem::registerItem(QString* error)
{
    if (!QDir().mkpath(QFileInfo(m_entryPath).absolutePath())) {
        if (error) {
            *error = QStringLiteral("cannot create the autostart folder");
        }
        return false;
    }
    QSaveFile file(m_entryPath);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Vorquell\n"
                                         "Comment=Screenshots from the tray\nExec=%1\nTerminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execQuoted(m_executable));
    // QSaveFile remembers a failed write and makes commit() fail, so the result is checked only
    // there. Until then an earlier entry stays as it was.
    file.write(entry.toUtf8());
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

bool AutostartLoginItem::unregisterItem(QString* error)
{
    QFile file(m_entryPath);
    // No file already means not registered, so that counts as success.
    if (file.exists() && !file.remove()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

template <>
std::shared_ptr<LoginItem> makeDefaultService<LoginItem>()
{
    if (useFakes()) {
        return std::make_shared<FakeLoginItem>();
    }
    return std::make_shared<AutostartLoginItem>();
}

} // namespace vq::platform
