/*
 * Saves the environment variables in kVariables, then points them at subfolders of a new temporary
 * directory, and puts the saved values back on destruction. A variable changed in the constructor
 * must also be in that list, or its old value is lost.
 */
#include "support/TempHome.h"

#include <QDir>
#include <QStandardPaths>

namespace vq::test {

namespace {
const char* const kVariables[] = {"HOME",
                                  "XDG_CONFIG_HOME",
                                  "XDG_DATA_HOME",
                                  "XDG_CACHE_HOME",
                                  "XDG_RUNTIME_DIR",
                                  "XDG_PICTURES_DIR",
                                  "XDG_DOWNLOAD_DIR"};
} // namespace

TempHome::TempHome()
{
    for (const char* name : kVariables) {
        // qgetenv() gives a null array for an unset variable, which the destructor tells apart
        // from one set to empty text.
        m_saved.append({name, qgetenv(name)});
    }
    const QString root = m_dir.path();
    QDir(root).mkpath("config");
    QDir(root).mkpath("data");
    QDir(root).mkpath("cache");
    QDir(root).mkpath("runtime");
    QDir(root).mkpath("Pictures");
    QDir(root).mkpath("Downloads");
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    qputenv("XDG_PICTURES_DIR", (root + "/Pictures").toUtf8());
    qputenv("XDG_DOWNLOAD_DIR", (root + "/Downloads").toUtf8());
    // In test mode QStandardPaths would use its own test folders instead of the ones set above.
    QStandardPaths::setTestModeEnabled(false);
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : m_saved) {
        if (value.isNull()) {
            qunsetenv(name.constData());
        } else {
            qputenv(name.constData(), value);
        }
    }
}

} // namespace vq::test
