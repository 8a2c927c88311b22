#pragma once

#include <QString>

namespace vq::shelf {

// Puts a copy of the file or folder at source under destination, whose name must be free:
// a copy-on-write clone (FICLONE) where the file system offers one, else a plain copy. The copy
// is built under a hidden temporary name beside the destination and renamed into place without
// replacing anything, so the destination never holds a part. A link given as source is copied as
// what it names; links inside a folder stay links. Between file systems the bytes are copied.
// Throws PirkError and leaves nothing behind on failure.
void cloneOrCopyItem(const QString& source, const QString& destination);

// Puts a copy of one regular file at destination (whose name must be free), as cloneOrCopyItem
// does, but copies no more than limit bytes: a source that holds more, whatever size it reports,
// is not copied, and the result is false with nothing left behind. A clone is not limited; it
// costs no space. Throws PirkError on other failures.
bool copyFileWithin(const QString& source, const QString& destination, qint64 limit);

// Tries to clone one regular file into a new file at destination; false (and nothing left at
// destination) when the file system cannot clone. The adders use it to choose between copying
// and keeping a file by reference.
bool tryCloneFile(const QString& source, const QString& destination);

// The first free path for name in folder: the name itself, else stem-2.ext, stem-3.ext, ...
// A name that could leave the folder ("/", ".", "..", empty, NUL) throws PirkError.
QString uniqueDestinationURL(const QString& folder, const QString& name);

// Moves an item to destination, whose name must be free; between file systems it is copied
// and the source removed. Throws PirkError, leaving the source in place.
void moveItem(const QString& source, const QString& destination);

} // namespace vq::shelf
