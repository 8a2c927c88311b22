#pragma once

#include <QString>
#include <QUuid>

#include <functional>

namespace vq {
class FilmStore;
}

namespace vq::shelf {

// How the controller gets a record's file out of the store: saving it into a folder (returns
// the saved file's path) and a file to hand out (returns its path). Both throw PirkError.
struct FilmHandOut {
    std::function<QString(const QUuid& id, const QString& folder)> save;
    std::function<QString(const QUuid& id)> exportFile;
};

// Saving and hand-out copies: the record's content file (its poster for images, else its
// payload) copied into the folder (or the private drag-export folder) under a fresh name,
// written completely before it appears; an item held by reference is handed out as its source. The store's own saving, which also
// records the saved copy in the index, takes its place when it is built.
FilmHandOut posterHandOut(FilmStore& store);

} // namespace vq::shelf
