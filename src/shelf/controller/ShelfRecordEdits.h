#pragma once

#include "shelf/store/FilmStore.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vq::shelf {
class FilmStore;

class FilmShelfController;
class DeferredImageWrites;
class ShelfThumbnails;
class ShelfWindow;
class FilmShelfView;

// Changes to one record that come from outside the shelf: an edited image (shown at once,
// written after a quiet moment), the editor's delete, and a finished recording hung as a new
// card. Owns the recordings still being prepared off the main thread. Main thread.
class ShelfRecordEdits {
public:
    ShelfRecordEdits(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window,
                     ShelfThumbnails& thumbnails, DeferredImageWrites& deferredWrites);

    // revision none means the next one.
    void replaceImage(const QUuid& id, const QImage& image, std::optional<qint64> revision = std::nullopt);
    // The record and its files go, its pending edit written first.
    void removeRecord(const QUuid& id);
    // A copy of the recording goes into the store (the saved file becomes its saved copy) and its
    // card is hung once the index holding it is on disk; done runs on the main thread then, with
    // the error's message, if any.
    void hangRecording(const QString& savedPath, std::function<void(std::optional<QString> error)> done);

private:
    // Throws with nothing adopted; else done follows the store's word on the new index.
    void adoptRecording(FilmStore::PreparedImport& prepared, const QString& savedPath,
                        std::function<void(const std::optional<QString>& error)> done);
    void announceRecording(const QUuid& id, const std::optional<FilmStore::AppendOutcome>& outcome);

    FilmShelfController& m_shelf;
    FilmStore& m_store;
    FilmShelfView& m_view;
    ShelfWindow& m_window;
    ShelfThumbnails& m_thumbnails;
    DeferredImageWrites& m_deferredWrites;
    // Parent of the preparations under way: they end unheard with this object.
    QObject m_preparations;
};

} // namespace vq::shelf
