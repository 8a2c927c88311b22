// Hanging pasted, dropped and opened content on the shelf.
#include "shelf/controller/ShelfImports.h"

#include "shelf/controller/FilmShelfController.h"

#include "foundation/ErrorText.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "foundation/PirkError.h"
#include "platform/Clipboard.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/ShelfSettings.h"
#include "shelf/import/ClipboardContents.h"
#include "shelf/import/Pasteboard.h"
#include "shelf/import/ShelfSources.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/store/ShelfThumbnail.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfWindow.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

namespace vq::shelf {

namespace {

constexpr qsizetype kMaxImports = 10;
// A write into the store folder failed: the user is told so, not the folder's temporary names.
constexpr char kNotStored[] = "展示架未能存下这一项，请检查磁盘空间后重试";

void play(foundation::FeedbackEvent event)
{
    foundation::AppFeedback::shared().play(event);
}

// One source of an import as its pool task left it.
struct PreparedSource {
    std::optional<ResolvedShelfImport> item;
    std::exception_ptr error; // the source could not be taken
    std::shared_ptr<FilmStore::PreparedImport> prepared;
    std::exception_ptr prepareError;
};

bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ImportCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// What the worker writing an arriving import's files left: its prepared import, or the error.
struct ArrivingImportFiles {
    std::shared_ptr<FilmStore::PreparedImport> prepared;
    QString error;
};

struct ShelfImports::ImportResult {
    QList<ResolvedShelfImport> items;
    // The store's files of each item, written by the worker; null where that failed, and the
    // item fails with the worker's error: it is not tried again on the main thread, where its
    // copy would freeze the program.
    QList<std::shared_ptr<FilmStore::PreparedImport>> prepared;
    QList<std::exception_ptr> prepareErrors;
    std::exception_ptr error;
};

struct ShelfImports::HungImport {
    QUuid id;
    QString shortText;
    QString longText;
    std::optional<FilmStore::AppendOutcome> outcome;
    std::optional<QFuture<ArrivingImportFiles>> arriving; // its files are still being written
};

struct ShelfImports::PreparedAirDrop {
    std::shared_ptr<FilmStore::PreparedImport> files; // null when the item could not be prepared
    QImage thumbnail;
};

struct ShelfImports::FinishedImport {
    QString failure; // what the user was told when nothing was hung
    QList<QUuid> hung;
    std::function<void(qsizetype count)> notice; // the status line and sound of what was hung
    QList<std::pair<QUuid, QFuture<ArrivingImportFiles>>> arriving{}; // shown before their files are stored
    bool fromFile = false;
    bool single = false;
};

ShelfImports::ShelfImports(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window,
                           ShelfThumbnails& thumbnails, platform::Preferences& preferences)
    : m_shelf(shelf), m_store(store), m_view(view), m_window(window), m_thumbnails(thumbnails),
      m_preferences(preferences)
{
}

ShelfImports::~ShelfImports()
{
    cancel();
}

void ShelfImports::cancel()
{
    if (m_importCancel) {
        m_importCancel->cancel();
    }
}

void ShelfImports::bringForward()
{
    enableShelf();
    if (m_shelf.isPaused()) {
        platform::writeSetting(m_preferences, ShelfSettings::paused, false);
        m_shelf.schedulePointerTick(0.08);
    }
}

void ShelfImports::enableShelf()
{
    if (!m_shelf.isShelfEnabled()) {
        platform::writeSetting(m_preferences, ShelfSettings::enabled, true);
        m_shelf.schedulePointerTick(0.08);
        m_shelf.reveal(2.0);
    }
}

void ShelfImports::importSource(const ShelfImageSource& source)
{
    startImport({source}, true);
}

void ShelfImports::importSources(const QList<ShelfImageSource>& sources,
                                 std::function<void(const QString& failure)> done, qsizetype notSent)
{
    if (sources.isEmpty()) {
        return;
    }
    startImport(sources, sources.size() == 1 && notSent == 0, std::move(done), notSent);
}

void ShelfImports::paste()
{
    const std::unique_ptr<QMimeData> contents = clipboardContents(platform::service<platform::Clipboard>());
    paste(MimePasteboard(*contents));
}

void ShelfImports::paste(const Pasteboard& board)
{
    ShelfImageSource source;
    try {
        source = loader::sourceFromPasteboard(board);
    } catch (const foundation::PirkError& error) {
        qCInfo(lcShelf) << "nothing pasted:" << error.message();
        play(foundation::FeedbackEvent::failure);
        // Switched on to show the error, but a silenced shelf stays silenced: nothing came.
        enableShelf();
        m_shelf.reveal(4.0);
        m_shelf.showStatus(error.message(), 2.6);
        return;
    }
    importSource(source);
}

void ShelfImports::startImport(const QList<ShelfImageSource>& sources, bool single,
                               std::function<void(const QString& failure)> done, qsizetype notSent)
{
    if (m_importCancel) {
        m_shelf.showStatus(foundation::localized("正在收取上一项内容，请稍候"), 2.6);
        if (done) {
            done(foundation::localized("正在收取上一项内容，请稍候"));
        }
        return;
    }
    const QList<ShelfImageSource> taken = sources.mid(0, kMaxImports);
    const qsizetype leftOver = single ? 0 : sources.size() - taken.size() + notSent;
    const QUuid importID = QUuid::createUuid();
    m_importID = importID;
    auto cancel = std::make_shared<CancelToken>();
    m_importCancel = cancel; // first: an empty shelf that is being filled reveals as such

    bringForward();
    m_shelf.reveal(3.0);
    const bool fromFile = sources.first().kind == ShelfImageSource::Kind::fileURL;
    m_shelf.showLastingStatus(single && !fromFile ? foundation::localized("正在收取图片…")
                                                  : foundation::localized("正在挂入展示架…"));

    auto* watcher = new QFutureWatcher<PreparedSource>(this);
    connect(watcher, &QFutureWatcher<PreparedSource>::finished, this,
            [this, watcher, importID, cancel, single, fromFile, leftOver, done = std::move(done)] {
                watcher->deleteLater();
                // The results hold what was prepared; what is not adopted goes with them, before the
                // import is answered, not later with the watcher: a temporary file of an import that
                // has been answered is not left in the store folder.
                const auto releaseResults = [this, watcher, importID] {
                    disconnect(watcher, nullptr, this, nullptr);
                    watcher->setFuture(QFuture<PreparedSource>());
                    if (m_importID == importID) {
                        m_importWork.release();
                    }
                };
                if (m_importID != importID || cancel->isCancelled()) {
                    releaseResults();
                    // a newer import owns the shelf, or the controller is going away
                    if (done) {
                        done(foundation::localized("收取已取消，文件未挂上展示架"));
                    }
                    return;
                }
                m_importCancel.reset();
                ImportResult result;
                for (const PreparedSource& source : watcher->future().results()) {
                    if (source.error && (single || isCancellation(source.error))) {
                        result = {};
                        result.error = source.error;
                        break;
                    }
                    if (source.error) {
                        // A source that cannot be taken is left out; the others are hung.
                        qCInfo(lcShelf) << "import source skipped:" << foundation::errorText(source.error, QString());
                        continue;
                    }
                    result.items.append(*source.item);
                    result.prepared.append(source.prepared);
                    result.prepareErrors.append(source.prepareError);
                }
                releaseResults();
                FinishedImport finished = single ? finishImport(result, fromFile) : finishImports(result, leftOver);
                result = {};
                if (finished.hung.isEmpty()) {
                    if (done) {
                        done(finished.failure);
                    }
                    return;
                }
                finished.fromFile = fromFile;
                finished.single = single;
                if (finished.arriving.isEmpty()) {
                    announceWhenKept(std::move(finished), done);
                } else {
                    announceWhenStored(std::move(finished), done);
                }
            });
    const ShelfImageLoaderFunction loader = m_imageLoader;
    const QString folder = m_store.folder();
    // Decoding, encoding and copying stay off the main thread, one source per pool task so that
    // a batch uses every core; the main thread only renames the files in. A large photo gives its
    // card alone here, read at a reduced scale: its card shows at once, and its full decode and
    // files follow in a task of their own (hangResolvedImport).
    const std::function<PreparedSource(const ShelfImageSource&)> prepare = [loader, cancel,
                                                                            folder](const ShelfImageSource& source) {
        PreparedSource outcome;
        try {
            outcome.item = resolveImportCardFirst(source, loader, cancel.get());
        } catch (...) {
            outcome.error = std::current_exception();
            return outcome;
        }
        if (!outcome.item->undecoded.isEmpty()) {
            return outcome;
        }
        try {
            outcome.prepared = FilmStore::prepareImport(folder, *outcome.item);
        } catch (const std::exception& e) {
            qCWarning(lcShelf) << "an import could not be prepared:" << e.what();
            outcome.prepareError = std::current_exception();
        }
        return outcome;
    };
    const QFuture<PreparedSource> work = QtConcurrent::mapped(QThreadPool::globalInstance(), taken, prepare);
    m_importWork.hold(QFuture<void>(work));
    watcher->setFuture(work);
}

ShelfImports::FinishedImport ShelfImports::finishImport(const ImportResult& result, bool fromFile)
{
    std::exception_ptr error = result.error;
    HungImport hung;
    if (!error) {
        try {
            hung = hangResolvedImport(result, 0);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) {
        if (isCancellation(error)) {
            m_view.setStatus(QString(), false, false);
            return {foundation::localized("收取已取消，文件未挂上展示架"), {}, {}};
        }
        qCWarning(lcShelf) << "import failed:" << foundation::errorText(error, QString());
        play(foundation::FeedbackEvent::failure);
        const QString message = foundation::errorText(error, QString());
        const QString shown = fromFile && !message.isEmpty()
            ? message
            : foundation::localized("图片未能挂入，请在网页右键复制图片后重试");
        m_shelf.showStatus(shown, 2.6);
        return {shown, {}, {}};
    }
    FinishedImport finished{{}, {hung.id}, [this, hung](qsizetype) {
                                applyNotice(hung.shortText, hung.longText,
                                            hung.outcome ? hung.outcome->evictedCount : 0,
                                            hung.outcome && hung.outcome->reachedCapacity);
                            }};
    if (hung.arriving) {
        finished.arriving.append({hung.id, *hung.arriving});
    }
    return finished;
}

ShelfImports::FinishedImport ShelfImports::finishImports(const ImportResult& result, qsizetype leftOver)
{
    if (result.error && isCancellation(result.error)) {
        m_view.setStatus(QString(), false, false);
        return {foundation::localized("收取已取消，文件未挂上展示架"), {}, {}};
    }
    QList<QUuid> ids;
    QList<std::pair<QUuid, QFuture<ArrivingImportFiles>>> arriving;
    int count = 0;
    qint64 evicted = 0;
    bool reachedCapacity = false;
    QString shortText = foundation::localized("图片已挂到顶部");
    QString longText = foundation::localized("图片已挂到顶部 · 双击预览");
    if (!result.error) {
        for (qsizetype i = 0; i < result.items.size(); ++i) {
            try {
                const HungImport hung = hangResolvedImport(result, i);
                ids.append(hung.id);
                if (hung.arriving) {
                    arriving.append({hung.id, *hung.arriving});
                }
                ++count;
                evicted += hung.outcome ? hung.outcome->evictedCount : 0;
                reachedCapacity = reachedCapacity || (hung.outcome && hung.outcome->reachedCapacity);
                shortText = hung.shortText;
                longText = hung.longText;
            } catch (const std::exception& e) {
                qCWarning(lcShelf) << "an import was skipped:" << e.what();
            }
        }
    } else {
        qCWarning(lcShelf) << "imports failed:" << foundation::errorText(result.error, QString());
    }
    if (count == 0) {
        play(foundation::FeedbackEvent::failure);
        m_shelf.showStatus(foundation::localized("没有可挂入的内容"), 2.6);
        return {foundation::localized("没有可挂入的内容"), {}, {}};
    }
    FinishedImport finished{
        {}, ids, [this, leftOver, evicted, reachedCapacity, shortText, longText](qsizetype hungCount) {
            const QString countText =
                foundation::localized(QStringLiteral("已挂入 {0} 项内容"), {qlonglong(hungCount)});
            if (leftOver > 0 && evicted > 0) {
                play(foundation::FeedbackEvent::commit);
                m_shelf.reveal(4.0);
                m_shelf.showStatus(
                    foundation::localized(
                        QStringLiteral("挂架上限 10 项 · 已挂入前 10 项（其余 {0} 项未挂入），原有 {1} 项已被顶掉"),
                        {qlonglong(leftOver), evicted}),
                    3.8);
            } else if (leftOver > 0) {
                play(foundation::FeedbackEvent::commit);
                m_shelf.reveal(3.8);
                m_shelf.showStatus(
                    foundation::localized(QStringLiteral("挂架上限 10 项 · 已挂入前 10 项，其余 {0} 项未挂入"),
                                          {qlonglong(leftOver)}),
                    3.6);
            } else {
                applyNotice(hungCount > 1 ? countText : shortText, hungCount > 1 ? countText : longText, evicted,
                            reachedCapacity);
            }
        }};
    finished.arriving = std::move(arriving);
    return finished;
}

void ShelfImports::announceWhenKept(FinishedImport finished, std::function<void(const QString& failure)> done)
{
    // The cards, the status line and a later start's answer report the items as kept: they wait
    // until the index that holds them is on disk, so that a crash or power cut cannot take them
    // back. The main thread does not wait meanwhile.
    m_store.whenKept(foundation::weakly(
        *this, [finished = std::move(finished), done = std::move(done)](ShelfImports& imports, bool kept) {
            imports.presentHung(finished.hung);
            if (kept) {
                finished.notice(finished.hung.size());
                if (done) {
                    done({});
                }
                return;
            }
            const QString failure = foundation::localized("展示架未能写入磁盘，刚挂入的内容可能在重启后丢失");
            play(foundation::FeedbackEvent::failure);
            imports.m_shelf.reveal(4.0);
            imports.m_shelf.showStatus(failure, 3.6);
            if (done) {
                done(failure);
            }
        }));
}

void ShelfImports::announceWhenStored(FinishedImport finished, std::function<void(const QString& failure)> done)
{
    // The cards show now, from their reduced reads; the status line and the answer wait until
    // the photos' files are stored and the index that names them is on disk.
    presentHung(finished.hung);
    struct Waiting {
        FinishedImport finished;
        std::function<void(const QString& failure)> done;
        qsizetype left = 0;
        QString error; // the last worker's, for a single item
        bool lost = false;
    };
    auto waiting = std::make_shared<Waiting>();
    waiting->left = finished.arriving.size();
    const auto arriving = finished.arriving;
    waiting->finished = std::move(finished);
    waiting->done = std::move(done);
    for (const auto& [id, files] : arriving) {
        auto* watcher = new QFutureWatcher<ArrivingImportFiles>(this);
        connect(watcher, &QFutureWatcher<ArrivingImportFiles>::finished, this, [this, watcher, id, waiting] {
            watcher->deleteLater();
            const ArrivingImportFiles files = watcher->future().result();
            if (m_store.settleArriving(id) != FilmStore::Arrival::stored) {
                waiting->finished.hung.removeAll(id);
                waiting->lost = true;
                if (!files.error.isEmpty()) {
                    waiting->error = files.error;
                }
            }
            if (--waiting->left > 0) {
                return;
            }
            FinishedImport& finished = waiting->finished;
            if (waiting->lost) {
                m_shelf.reloadCards();
            }
            if (finished.hung.isEmpty()) {
                play(foundation::FeedbackEvent::failure);
                const QString failure = finished.single
                    ? (finished.fromFile && !waiting->error.isEmpty()
                           ? waiting->error
                           : foundation::localized("图片未能挂入，请在网页右键复制图片后重试"))
                    : foundation::localized("没有可挂入的内容");
                m_shelf.showStatus(failure, 2.6);
                if (waiting->done) {
                    waiting->done(failure);
                }
                return;
            }
            m_store.whenKept(foundation::weakly(*this, [waiting](ShelfImports& imports, bool kept) {
                if (kept) {
                    waiting->finished.notice(waiting->finished.hung.size());
                    if (waiting->done) {
                        waiting->done({});
                    }
                    return;
                }
                const QString failure = foundation::localized("展示架未能写入磁盘，刚挂入的内容可能在重启后丢失");
                play(foundation::FeedbackEvent::failure);
                imports.m_shelf.reveal(4.0);
                imports.m_shelf.showStatus(failure, 3.6);
                if (waiting->done) {
                    waiting->done(failure);
                }
            }));
        });
        watcher->setFuture(files);
    }
}

void ShelfImports::applyNotice(const QString& shortText, const QString& longText, qint64 evicted, bool reachedCapacity)
{
    if (evicted > 0) {
        m_shelf.reveal(3.8);
        play(foundation::FeedbackEvent::commit);
        m_shelf.showStatus(shortText + QStringLiteral(" · ")
                               + foundation::localized(QStringLiteral("已满 10 项，最早 {0} 项已被顶掉"), {evicted}),
                           3.6);
    } else if (reachedCapacity) {
        m_shelf.reveal(3.8);
        play(foundation::FeedbackEvent::commit);
        m_shelf.showStatus(
            shortText + QStringLiteral(" · ") + foundation::localized("已满 10/10，再新增将顶掉最早一项"), 3.4);
    } else {
        play(foundation::FeedbackEvent::commit);
        m_shelf.showStatus(longText, 2.6);
    }
}

namespace {

// The full-size work of photos shown by their cards runs on a pool of its own: the global pool
// also draws (the raster engine spreads large fills over it), and seconds of work queued there
// would hold the window's painting of those very cards back until it ends.
Q_GLOBAL_STATIC(QThreadPool, arrivalPool)

// The full decode and the files of an item shown by its card alone; any thread.
ArrivingImportFiles writeArrivingFiles(const QString& folder, ResolvedShelfImport item, const FilmRecord& record)
{
    ArrivingImportFiles files;
    try {
        decodeImageFully(item);
    } catch (const std::exception& error) {
        qCInfo(lcShelf) << "a photo shown by its card did not decode:" << error.what();
        files.error = foundation::errorText(std::current_exception(), QString());
        return files;
    }
    try {
        files.prepared = FilmStore::prepareImport(folder, item, record);
    } catch (const std::exception& error) {
        qCWarning(lcShelf) << "the files of a photo shown by its card could not be written:" << error.what();
        files.error = foundation::localized(kNotStored);
    }
    return files;
}

} // namespace

ShelfImports::HungImport ShelfImports::hangResolvedImport(const ImportResult& result, qsizetype index)
{
    const ResolvedShelfImport& item = result.items[index];
    FilmStore::PreparedImport* prepared = result.prepared.value(index).get();
    const double created = referenceDateNow();
    if (item.kind == ResolvedShelfImport::Kind::image && !item.undecoded.isEmpty()) {
        // Shown by its card now; the store takes the record into its index once a task of its
        // own has decoded the photo and written its files.
        FilmRecord record = FilmStore::importRecord(item);
        record.created = created;
        const QFuture<ArrivingImportFiles> files =
            QtConcurrent::run(arrivalPool(), writeArrivingFiles, m_store.folder(), item, record);
        HungImport hung;
        hung.outcome = m_store.insertArriving(record, [files]() { return files.result().prepared; });
        hung.id = record.id;
        hung.arriving = files;
        m_thumbnails.keep(hung.id, 0, item.thumbnail);
        hung.shortText = foundation::localized("图片已挂到顶部");
        hung.longText = foundation::localized("图片已挂到顶部 · 双击预览");
        return hung;
    }
    if (!prepared) {
        if (const std::exception_ptr error = result.prepareErrors.value(index)) {
            qCWarning(lcShelf) << "an import was not stored:" << foundation::errorText(error, QString());
            throw foundation::PirkError(foundation::localized(kNotStored));
        }
        throw foundation::PirkError(foundation::localized("图片未能挂入，请在网页右键复制图片后重试"));
    }
    HungImport hung;
    hung.id = m_store.adoptImport(*prepared, created);
    switch (item.kind) {
    case ResolvedShelfImport::Kind::image:
        m_thumbnails.keep(hung.id, 0, item.thumbnail.isNull() ? makeShelfThumbnail(item.image) : item.thumbnail);
        hung.shortText = foundation::localized("图片已挂到顶部");
        hung.longText = foundation::localized("图片已挂到顶部 · 双击预览");
        break;
    case ResolvedShelfImport::Kind::video:
        hung.shortText = foundation::localized("视频已挂到顶部");
        hung.longText = foundation::localized("视频已挂到顶部 · 双击播放");
        break;
    case ResolvedShelfImport::Kind::file:
        if (item.poster.isFolder) {
            hung.shortText = foundation::localized("文件夹已挂到顶部");
            hung.longText = foundation::localized("文件夹已挂到顶部 · 双击打开");
        } else {
            hung.shortText = foundation::localized("文件已挂到顶部");
            hung.longText = foundation::localized("文件已挂到顶部 · 双击打开");
        }
        break;
    }
    hung.outcome = m_store.lastAppendOutcome();
    return hung;
}

void ShelfImports::hangAirDropItems(const QList<QPair<QString, QImage>>& items, bool keepInFinder,
                                    std::function<void(const QSet<QString>& hung)> done)
{
    if (items.isEmpty()) {
        done({});
        return;
    }
    using Prepared = PreparedAirDrop;
    const QList<QPair<QString, QImage>> taken = items.mid(0, kMaxImports);
    const QString folder = m_store.folder();
    // The posters are encoded and the files copied off the main thread, each on the pool.
    const auto prepare = [folder](const QPair<QString, QImage>& item) -> Prepared {
        try {
            ResolvedShelfImport resolved;
            resolved.kind = ResolvedShelfImport::Kind::image;
            resolved.path = item.first;
            resolved.image = item.second;
            resolved.thumbnail = makeShelfThumbnail(item.second);
            return {FilmStore::prepareImport(folder, resolved), resolved.thumbnail};
        } catch (const std::exception& error) {
            qCInfo(lcShelf) << "a received image was not hung:" << error.what();
            return {};
        }
    };
    auto* watcher = new QFutureWatcher<Prepared>(this);
    connect(watcher, &QFutureWatcher<Prepared>::finished, this, [this, watcher, taken, keepInFinder, done] {
        watcher->deleteLater();
        adoptAirDropItems(taken, watcher->future().results(), keepInFinder, done);
    });
    watcher->setFuture(QtConcurrent::mapped(QThreadPool::globalInstance(), taken, std::function(prepare)));
}

void ShelfImports::adoptAirDropItems(const QList<QPair<QString, QImage>>& items, const QList<PreparedAirDrop>& prepared,
                                     bool keepInFinder, std::function<void(const QSet<QString>& hung)> done)
{
    bringForward();
    QSet<QString> hung;
    QList<QUuid> ids;
    qint64 evicted = 0;
    bool reachedCapacity = false;
    for (qsizetype i = 0; i < items.size() && i < prepared.size(); ++i) {
        if (!prepared[i].files) {
            continue;
        }
        QUuid id;
        try {
            id = m_store.adoptImport(*prepared[i].files, referenceDateNow());
        } catch (const foundation::PirkError& error) {
            qCInfo(lcShelf) << "a received image was not hung:" << error.message();
            continue;
        }
        m_thumbnails.keep(id, 0, prepared[i].thumbnail);
        ids.append(id);
        hung.insert(items[i].first);
        if (const std::optional<FilmStore::AppendOutcome> outcome = m_store.lastAppendOutcome()) {
            evicted += outcome->evictedCount;
            reachedCapacity = reachedCapacity || outcome->reachedCapacity;
        }
    }
    if (hung.isEmpty()) {
        done(hung);
        return;
    }
    const int count = int(hung.size());
    QString shortText;
    if (keepInFinder) {
        shortText = count == 1 ? foundation::localized("已挂入并保留在访达「下载」")
                               : foundation::localized(QStringLiteral("已挂入 {0} 张并保留在访达「下载」"), {count});
    } else {
        shortText = count == 1 ? foundation::localized("已挂入隔空投送图片")
                               : foundation::localized(QStringLiteral("已挂入 {0} 张隔空投送图片"), {count});
    }
    QString longText;
    if (keepInFinder) {
        longText = count == 1
            ? foundation::localized("已挂入并保留在访达「下载」 · 双击预览")
            : foundation::localized(QStringLiteral("已挂入 {0} 张并保留在访达「下载」 · 双击预览"), {count});
    } else {
        longText = count == 1 ? foundation::localized("已挂入隔空投送图片 · 双击预览")
                              : foundation::localized(QStringLiteral("已挂入 {0} 张隔空投送图片 · 双击预览"), {count});
    }
    // The cards, the status line and the originals' move to the Trash wait until the index that
    // holds the records is on disk: a power cut before that could take back what was reported
    // kept, its original already gone from Downloads. The main thread does not wait meanwhile.
    m_store.whenKept(foundation::weakly(*this,
                                        [ids, hung, shortText, longText, evicted, reachedCapacity,
                                         done = std::move(done)](ShelfImports& imports, bool kept) {
                                            if (!kept) {
                                                const QString failure = foundation::localized(
                                                    "展示架未能写入磁盘，刚挂入的内容可能在重启后丢失");
                                                play(foundation::FeedbackEvent::failure);
                                                imports.m_shelf.reveal(4.0);
                                                imports.m_shelf.showStatus(failure, 3.6);
                                                done({}); // the originals stay where they are
                                                return;
                                            }
                                            imports.m_shelf.setSelectedID(ids.last());
                                            imports.m_shelf.reloadCards();
                                            imports.m_shelf.reveal(3.0);
                                            if (imports.m_window.isVisible() && !imports.m_shelf.isPaused()
                                                && !imports.m_shelf.isSuspended() && !imports.m_view.acceptingDrop()) {
                                                for (FilmCard* card : imports.m_view.cards()) {
                                                    if (ids.contains(card->record().id)) {
                                                        card->playArrivalSwing();
                                                    }
                                                }
                                                if (ShelfHandle* handle = imports.m_view.handle()) {
                                                    handle->pulseAccent();
                                                }
                                            }
                                            imports.applyNotice(shortText, longText, evicted, reachedCapacity);
                                            done(hung);
                                        }));
}

void ShelfImports::presentHung(const QList<QUuid>& ids)
{
    m_shelf.setSelectedID(ids.last());
    m_shelf.reloadCards();
    m_shelf.reveal(3.0);
    const bool shown = m_window.isVisible() && !m_shelf.isPaused() && !m_shelf.isSuspended();
    // The card swings in and the handle pulses, unless a drag is over the shelf; the paste button
    // lands on an open shelf only (a collapsed one does not show it).
    if (shown && !m_view.acceptingDrop()) {
        for (FilmCard* card : m_view.cards()) {
            if (ids.contains(card->record().id)) {
                card->playArrivalSwing();
            }
        }
        if (ShelfHandle* handle = m_view.handle()) {
            handle->pulseAccent();
        }
    }
    if (shown && !m_view.collapsed()) {
        m_view.playPlusLanding();
    }
}

} // namespace vq::shelf
