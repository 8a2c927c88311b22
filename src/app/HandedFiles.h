#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vq::app {

// Files named on the command line, as paths the program can open. A name whose bytes are not
// valid UTF-8 has no lossless QString; such a file is reached through a hard link (else a
// copy, up to the shelf's copy limit) under a readable name in a staging folder of its own,
// which goes once the shelf has answered for it.
class HandedFiles {
public:
    // The path to hang for the argument's raw bytes; nullopt (the reason in *error) when a file
    // with such a name could not be staged.
    static std::optional<QString> usablePath(const QByteArray& argument, QString* error);
    // Removes the staging folder of a path usablePath staged; other paths are left alone.
    static void release(const QString& path);
    // Where staged files go: "Vorquell/Handed" in the user's data folder, or "Handed" in the
    // private temporary folder when the data folder's name is not UTF-8.
    static QString stagingFolder();
};

} // namespace vq::app
