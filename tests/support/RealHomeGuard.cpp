/*
 * Builds a list of watched paths once, in the constructor, and then compares which of them exist
 * at two moments. mark() stores the paths present now, and created() returns those present later
 * that are not in the stored list. Both go through present(), so the two sides use the same test
 * for existence. The environment is read during construction, so changing HOME afterwards does not
 * move the watched paths.
 */
#include "support/RealHomeGuard.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace vq::test {

namespace {

// Where the program keeps its own things, relative to a home with the usual XDG layout.
const char* const kProgramFolders[] = {
    ".local/share/Vorquell", ".config/vorquell", ".config/autostart/vorquell.desktop",
    "Pictures/Vorquell",     "Pictures/Pirk",
};

QStringList programFolders(const QStringList& homes)
{
    QStringList folders;
    for (const QString& home : homes) {
        for (const char* folder : kProgramFolders) {
            folders << QDir(home).filePath(QString::fromLatin1(folder));
        }
    }
    return folders;
}

QStringList startingFolders()
{
    QStringList homes;
    if (const QString home = qEnvironmentVariable("HOME"); !home.isEmpty()) {
        // Cleaning turns "/home/a/" into "/home/a", so equal homes give equal strings for
        // removeDuplicates() to match.
        homes << QDir::cleanPath(home);
    }
    // Code that asks the account database instead of HOME reaches this one.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        homes << QDir::cleanPath(QString::fromLocal8Bit(entry->pw_dir));
    }
    QStringList folders = programFolders(homes);
    if (const QString data = qEnvironmentVariable("XDG_DATA_HOME"); !data.isEmpty()) {
        folders << QDir(data).filePath(QStringLiteral("Vorquell"));
    }
    if (const QString config = qEnvironmentVariable("XDG_CONFIG_HOME"); !config.isEmpty()) {
        folders << QDir(config).filePath(QStringLiteral("vorquell"));
    }
    return folders;
}

} // namespace

RealHomeGuard::RealHomeGuard() : m_watched(startingFolders())
{
    // HOME and the account's home are often the same directory; without this, created() would
    // return such a folder twice.
    m_watched.removeDuplicates();
    mark();
}

RealHomeGuard::RealHomeGuard(const QStringList& homes) : m_watched(programFolders(homes))
{
    mark();
}

QStringList RealHomeGuard::present() const
{
    QStringList found;
    for (const QString& path : m_watched) {
        // exists() follows a link and is false when its target is missing, so a dangling link is
        // counted by the second test.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            found << path;
        }
    }
    return found;
}

void RealHomeGuard::mark()
{
    m_marked = present();
}

QStringList RealHomeGuard::created() const
{
    QStringList appeared;
    for (const QString& path : present()) {
        if (!m_marked.contains(path)) {
            appeared << path;
        }
    }
    return appeared;
}

} // namespace vq::test
