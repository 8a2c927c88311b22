#pragma once

#include "shelf/import/ImportResolution.h"
#include "shelf/import/WaitedWork.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

namespace vq {
namespace platform {
class Preferences;
} // namespace platform
} // namespace vq

namespace vq::shelf {
class FilmStore;
class Pasteboard;

class FilmShelfController;
class FilmShelfView;
class ShelfThumbnails;
class ShelfWindow;

// What is pasted, dropped, opened or received goes onto the shelf: resolved off the main thread,
// one import at a time, its cards shown and announced once the store holds them on disk. Owned by
// the controller, which hands on its operations. Main thread only.
class ShelfImports : public QObject {
    Q_OBJECT
public:
    ShelfImports(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window,
                 ShelfThumbnails& thumbnails, platform::Preferences& preferences);
    ~ShelfImports() override;

    void importSource(const ShelfImageSource& source);
    // done, when given, hears how the import ended: empty once hung, else what the shelf said.
    // notSent: sources handed over beyond these that never arrived, counted among those left out.
    void importSources(const QList<ShelfImageSource>& sources, std::function<void(const QString& failure)> done = {},
                       qsizetype notSent = 0);
    // A refusal is said on the status pill.
    void paste();
    void paste(const Pasteboard& board);
    void hangAirDropItems(const QList<QPair<QString, QImage>>& items, bool keepInFinder,
                          std::function<void(const QSet<QString>& hung)> done);
    bool isImporting() const { return bool(m_importCancel); }
    // The import under way ends without hanging anything (the controller's end).
    void cancel();
    void setImageLoader(ShelfImageLoaderFunction loader) { m_imageLoader = std::move(loader); }

private:
    struct ImportResult;
    struct HungImport;
    struct FinishedImport;
    struct PreparedAirDrop;
    void startImport(const QList<ShelfImageSource>& sources, bool single,
                     std::function<void(const QString& failure)> done = {}, qsizetype notSent = 0);
    FinishedImport finishImport(const ImportResult& result, bool fromFile);
    FinishedImport finishImports(const ImportResult& result, qsizetype leftOver);
    // Puts the item in the store; its card waits for presentHung.
    HungImport hangResolvedImport(const ImportResult& result, qsizetype index);
    void presentHung(const QList<QUuid>& ids);
    void adoptAirDropItems(const QList<QPair<QString, QImage>>& items, const QList<PreparedAirDrop>& prepared,
                           bool keepInFinder, std::function<void(const QSet<QString>& hung)> done);
    void announceWhenKept(FinishedImport finished, std::function<void(const QString& failure)> done);
    void announceWhenStored(FinishedImport finished, std::function<void(const QString& failure)> done);
    // The two steps of an import start: a switched-off shelf is switched on, a paused one resumed.
    void enableShelf();
    void bringForward();
    void applyNotice(const QString& shortText, const QString& longText, qint64 evicted, bool reachedCapacity);

    FilmShelfController& m_shelf;
    FilmStore& m_store;
    FilmShelfView& m_view;
    ShelfWindow& m_window;
    ShelfThumbnails& m_thumbnails;
    platform::Preferences& m_preferences;
    ShelfImageLoaderFunction m_imageLoader = defaultImageLoader();
    QUuid m_importID;
    std::shared_ptr<CancelToken> m_importCancel; // set while an import runs
    WaitedWork m_importWork; // its pool tasks, which end before the store goes
};

} // namespace vq::shelf
