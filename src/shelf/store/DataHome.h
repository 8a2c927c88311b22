#pragma once

#include <QByteArray>
#include <QString>

namespace vq::shelf {

// The user's data folder ($XDG_DATA_HOME when it is absolute, else ~/.local/share), where the
// store and the staged command-line files live.
//
// Paths travel as QStrings, and a QString holds a file name only when its bytes are UTF-8: a data
// folder named otherwise would be read as another folder, its odd bytes turned into replacement
// marks. Such a folder is created when missing, held open for the program's life and reached
// through its descriptor ("/proc/self/fd/N"), a path that names the very folder. That path is
// this process's own: never hand it to another program.
class DataHome {
public:
    // The folder's bytes as the system names it.
    static QByteArray native();
    // native() when it reads back as the same bytes.
    static bool isReadable();
    // A path that reaches the folder from this process, whatever its name.
    static QString reachable();
};

} // namespace vq::shelf
