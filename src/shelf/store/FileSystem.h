#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace vq::shelf {

// The store's file-system primitives on POSIX calls. Failures throw PirkError carrying the
// system's own text and the path.

enum class ExistingFile { Replace, Keep };

// Writes data to path through a hidden temporary file in the same folder: the file is written,
// given its mode, flushed to disk and then renamed into place, and the folder is flushed too.
// A crash leaves either the old content or the new, never a part. With ExistingFile::Keep the
// rename never replaces a file (renameat2 RENAME_NOREPLACE) and an existing name throws.
void writeFileAtomically(const QString& path, const QByteArray& data, int mode = 0600,
                         ExistingFile existing = ExistingFile::Replace);

// writeFileAtomically in two halves, so the flushes can leave the main thread. The first writes
// data with its mode to a new hidden temporary file beside path, unflushed, and returns that
// file's path; the second flushes it, renames it to path and flushes the folder. Each throws
// and leaves no temporary file behind. The temporary name ends in label, or else in path's name.
QString writeTemporaryBeside(const QString& path, const QByteArray& data, int mode = 0600, const QString& label = {});
void commitTemporary(const QString& temporary, const QString& path, ExistingFile existing = ExistingFile::Replace);

// Prefix of the temporary files writeFileAtomically leaves behind when the process dies.
inline constexpr char kPartialFilePrefix[] = ".partial-";

// Renames from to to; an existing name at to is never replaced and throws.
void renameWithoutReplacing(const QString& from, const QString& to);

// Creates the folder and any missing parents, then sets its mode (also when it existed). Each
// folder it creates is flushed into its parent.
void makeFolderPath(const QString& path, int mode);
// The creating half of makeFolderPath on a native absolute path: missing folders get the mode and
// are flushed into their parents; one that exists is left as it is.
void makeNativeFolderPath(const QByteArray& absolute, int mode);
// Creates one folder; the parent must exist and the name must be free. Not flushed into its
// parent: it serves the running program only (discard staging, hand-out copies).
void makeFolder(const QString& path, int mode);
void setMode(const QString& path, int mode);

// Every entry of the folder except "." and "..", hidden ones included.
QStringList listFolder(const QString& folder);

// A new hard link at to for the file at from; an existing name at to throws.
void hardLink(const QString& from, const QString& to);

// True when both paths exist and name the same file (device and inode).
bool isSameFile(const QString& a, const QString& b);

// Removes a file, or a folder with everything in it, without following symbolic links (a link
// is removed, never what it points at). Returns false when anything could not be removed.
bool removeItem(const QString& path);

// lstat: something exists at path, even a dangling symbolic link.
bool itemExists(const QString& path);

// Flushes the folder's entries to disk; false when that failed.
bool syncFolder(const QString& folder);

[[noreturn]] void throwFileError(const QString& path, int error);

// Lets tests fail chosen primitives the way a full disk or a lost folder would: the hook is
// called with the operation ("write", "list", "link", "mkdir", "fsync") and its path before the
// operation runs, and returns an errno value to fail it with, or 0 to let it run. It is called
// on whichever thread does the work (the index writer flushes on its own).
using FileFaultHook = std::function<int(const char* operation, const QString& path)>;
void setFileFaultHook(FileFaultHook hook);

} // namespace vq::shelf
