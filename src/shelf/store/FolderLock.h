#pragma once

#include <QString>

namespace vq::shelf {

// An exclusive lock on a folder, held while the object lives (flock on the folder itself, so
// the system lets it go when the process ends, however it ends). Two programs sharing one store
// would sweep each other's new files away as unowned: the second finds the lock taken.
class FolderLock {
public:
    enum class Outcome { held, takenByOther };

    // Throws PirkError when the folder cannot be opened or locked for another reason.
    explicit FolderLock(const QString& folder);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    Outcome outcome() const { return m_fd >= 0 ? Outcome::held : Outcome::takenByOther; }

private:
    int m_fd = -1;
};

} // namespace vq::shelf
