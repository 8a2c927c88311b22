#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

namespace vq::platform {

// A shared object loaded in the process: its name (the soname, or the file's name when it has
// none) and the names it needs.
struct LoadedObject {
    QByteArray name;
    QList<QByteArray> needs;
};

// The objects that only `root` brought in: root and whatever it needs, directly or not, that
// nothing else loaded needs (objects outside the root's closure are roots of their own, the
// program first). Empty when root is not loaded or the program itself needs it.
QSet<QByteArray> objectsOnlyNeededBy(const QList<LoadedObject>& loaded, const QByteArray& root);

// The shared objects of the process now, the program itself first (its name empty).
QList<LoadedObject> loadedObjects();

// Hands the pages of the objects only the library whose name begins with `prefix` needs back to the system (a library
// loaded on first use for one feature, once that feature has let go of everything it made): their code and constants
// leave the process's resident set and are mapped again from the system's file cache if the feature is used again;
// their data stays. Returns the bytes of mappings given back.
qsizetype pageOutLibrary(const QByteArray& prefix);

} // namespace vq::platform
