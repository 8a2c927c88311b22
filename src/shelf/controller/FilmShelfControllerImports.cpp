// Hanging pasted, dropped and opened content on the shelf, pending writes and the breeze switch.
#include "shelf/controller/FilmShelfController.h"

#include "foundation/ErrorText.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/Clipboard.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/controller/DeferredImageWrites.h"
#include "shelf/controller/ShelfBreeze.h"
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
#include "skin/Motion.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfWindow.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

namespace vq::shelf {

namespace {

// Limits one import or one batch of received images. The notices below spell out 10 in their text,
// so the two must change together.
constexpr qsizetype kMaxImports = 10;

void play(FeedbackEvent event)
{
    AppFeedback::shared().play(event);
}

QString L(const char* key)
{
    return localized(QString::fromUtf8(key));
}

} // namespace

// Built on the worker and read on the main thread once the watcher has finished. items, prepared
// and prepareErrors run in parallel, so index 2 means the same item in each. When error is set,
// nothing was prepared.
struct FilmShelfController::ImportResult {
    QList<ResolvedShelfImport> items;
    // The store's files of each item, written by the worker; null where that failed, and the
    // item fails with the worker's error: it is not tried again on the main thread, where its
    // copy would freeze the program.
    QList<std::shared_ptr<FilmStore::PreparedImport>> prepared;
    QList<std::exception_ptr> prepareErrors;
    std::exception_ptr error;
};

struct FilmShelfController::HungImport {
    QUuid id;
    QString shortText;
    QString longText;
    std::optional<FilmStore::AppendOutcome> outcome;
};

// One entry for each item taken, in the same order; adoptAirDropItems pairs them by index, so a
// failed item leaves an empty entry rather than a gap.
struct FilmShelfController::PreparedAirDrop {
    std::shared_ptr<FilmStore::PreparedImport> files;  // null when the item could not be prepared
    QImage thumbnail;
};

// Either failure is filled and hung is empty, with no notice, or hung has ids and notice is to be
// called later. startImport tells the two apart by hung.
struct FilmShelfController::FinishedImport {
    QString failure;  // what the user was told when nothing was hung
    QList<QUuid> hung;
    std::function<void()> notice;  // the status line and sound of what was hung
};

// Breeze -----------------------------------------------------------------------------------------

bool FilmShelfController::isBreezeEnabled() const
{
    return platform::readSetting(m_preferences, ShelfSettings::breezeEnabled);
}

void FilmShelfController::setBreezeEnabled(bool on)
{
    platform::writeSetting(m_preferences, ShelfSettings::breezeEnabled, on);
    m_breezeNeedsIntroduction = on;
    stopBreeze();
    if (on && m_revealState.revealed && m_window->isVisible()) {
        updateBreeze();
    }
}

bool FilmShelfController::breezeAllowed() const
{
    // An override that is set wins in both directions: with false, motion is no obstacle to the
    // breeze even when reducedMotion() is true.
    const bool reduced = m_breezeReduceMotionOverride ? *m_breezeReduceMotionOverride : reducedMotion();
    // Every one of these must hold. The breeze gives way to whatever is going on: selecting,
    // dropping, removing, holding a card, open management or an import.
    return isShelfEnabled() && isBreezeEnabled() && !isPaused() && !m_suspended && m_revealState.revealed
           && m_window->isVisible() && !m_view->cards().isEmpty() && !reduced && !m_selection->isSelectMode() && !m_view->acceptingDrop
           && !m_removalFrame && m_interactions.isEmpty() && !m_managementOpen && !isImporting();
}

void FilmShelfController::updateBreeze()
{
    m_breeze->update(now());
}

void FilmShelfController::stopBreeze()
{
    if (m_breeze) {
        m_breeze->stop();
    }
}

// Pending writes ---------------------------------------------------------------------------------

void FilmShelfController::flushPendingWrites()
{
    // Deferred writes are dropped first, since what is still pending is written here at once.
    m_deferredWrites->cancelAll();
    for (const QUuid& id : m_store->pendingImageIds()) {
        try {
            // Caught per image, so one failed write does not keep the rest from being saved.
            m_store->flushPendingImage(id);
        } catch (const PirkError& error) {
            qCWarning(lcShelf) << "an edited image could not be written:" << error.message();
        }
    }
}

// Imports ----------------------------------------------------------------------------------------

void FilmShelfController::bringForward()
{
    // An import switches a disabled shelf on and ends a pause by changing the stored settings, so
    // the change outlasts the import. Both may happen in one call.
    if (!isShelfEnabled()) {
        platform::writeSetting(m_preferences, ShelfSettings::enabled, true);
        schedulePointerTick(0.08);
        reveal(2.0);
    }
    if (isPaused()) {
        platform::writeSetting(m_preferences, ShelfSettings::paused, false);
        schedulePointerTick(0.08);
    }
}

void FilmShelfController::importSource(const ShelfImageSource& source)
{
    startImport({source}, true);
}

void FilmShelfController::importSources(const QList<ShelfImageSource>& sources,
                                        std::function<void(const QString& failure)> done)
{
    if (sources.isEmpty()) {
        return;
    }
    // A list of one takes the single path, whose messages describe that item or its error instead
    // of a count.
    startImport(sources, sources.size() == 1, std::move(done));
}

void FilmShelfController::paste()
{
    const std::unique_ptr<QMimeData> contents = clipboardContents(platform::service<platform::Clipboard>());
    paste(MimePasteboard(*contents));
}

void FilmShelfController::paste(const Pasteboard& board)
{
    ShelfImageSource source;
    try {
        source = ShelfImageLoader::sourceFromPasteboard(board);
    } catch (const PirkError& error) {
        qCInfo(lcShelf) << "nothing pasted:" << error.message();
        play(FeedbackEvent::failure);
        bringForward();
        reveal(4.0);
        showStatus(error.message(), 2.6);
        return;
    }
    importSource(source);
}

void FilmShelfController::startImport(const QList<ShelfImageSource>& sources, bool single,
                                      std::function<void(const QString& failure)> done)
{
    // A non-null token means an import is running; a second one is refused, not queued, and done
    // hears the reason before this call returns.
    if (m_importCancel) {
        showStatus(L("正在收取上一项内容，请稍候"), 2.6);
        if (done) {
            done(L("正在收取上一项内容，请稍候"));
        }
        return;
    }
    const QList<ShelfImageSource> taken = sources.mid(0, kMaxImports);
    // With 13 sources, 10 are taken and leftOver is 3, which the final notice reports.
    const qsizetype leftOver = single ? 0 : sources.size() - taken.size();
    const QUuid importID = QUuid::createUuid();
    m_importID = importID;
    auto cancel = std::make_shared<CancelToken>();
    m_importCancel = cancel;  // first: an empty shelf that is being filled reveals as such

    bringForward();
    reveal(3.0);
    cancelTask(m_statusWork);
    // The list must not be empty, which the callers see to. The value matters for a single import
    // alone; a batch does not use it.
    const bool fromFile = sources.first().kind == ShelfImageSource::Kind::fileURL;
    m_view->setStatus(single && !fromFile ? L("正在收取图片…") : L("正在挂入展示架…"), false, nullptr);

    auto* watcher = new QFutureWatcher<ImportResult>(this);
    // Connected before setFuture, because a job that ends quickly could otherwise finish before
    // anyone listens.
    connect(watcher, &QFutureWatcher<ImportResult>::finished, this,
            [this, watcher, importID, cancel, single, fromFile, leftOver, done = std::move(done)] {
        watcher->deleteLater();
        if (m_importID != importID || cancel->isCancelled()) {
            // a newer import owns the shelf, or the controller is going away
            if (done) {
                done(L("收取已取消，文件未挂上展示架"));
            }
            return;
        }
        // Clears the token startImport tests, so another import can start while announceWhenKept
        // still waits for the disk.
        m_importCancel.reset();
        FinishedImport finished = single ? finishImport(watcher->result(), fromFile)
                                         : finishImports(watcher->result(), leftOver);
        if (finished.hung.isEmpty()) {
            if (done) {
                done(finished.failure);
            }
            return;
        }
        announceWhenKept(std::move(finished), done);
    });
    // Loader and folder are copied here so the worker never touches the controller or the store
    // object, which may change or go away meanwhile.
    const ShelfImageLoaderFunction loader = m_imageLoader;
    const QString folder = m_store->folder();
    // Decoding, encoding and copying stay off the main thread; it only renames the files in.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [taken, loader, cancel, single, folder] {
        ImportResult result;
        try {
            if (single) {
                result.items.append(resolveImport(taken.first(), loader, cancel.get()));
            } else {
                result.items = resolveImports(taken, loader, cancel.get());
            }
        } catch (...) {
            // Carried over as a pointer, so an error of unknown type reaches the main thread
            // intact and isCancellation can still tell a cancel apart.
            result.error = std::current_exception();
            return result;
        }
        for (const ResolvedShelfImport& item : result.items) {
            std::shared_ptr<FilmStore::PreparedImport> prepared;
            std::exception_ptr error;
            try {
                prepared = FilmStore::prepareImport(folder, item);
            } catch (const std::exception& e) {
                qCWarning(lcShelf) << "an import could not be prepared:" << e.what();
                error = std::current_exception();
            }
            // Appended even when null, which keeps both lists in step with items; one item that
            // cannot be prepared does not stop the others.
            result.prepared.append(prepared);
            result.prepareErrors.append(error);
        }
        return result;
    }));
}

namespace {

// An exception_ptr reveals its type just by being rethrown. The pointer must not be null, as
// rethrowing a null one is undefined; both callers test it first.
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

// Hangs the one item and turns the outcome into a failure text or a delayed notice. Worker errors
// and errors from hanging end in the same branch.
FilmShelfController::FinishedImport FilmShelfController::finishImport(const ImportResult& result, bool fromFile)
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
        // A cancel clears the progress text without a failure sound, yet done still receives a
        // text, so its owner knows nothing was hung.
        if (isCancellation(error)) {
            m_view->setStatus(QString(), false, nullptr);
            return {L("收取已取消，文件未挂上展示架"), {}, {}};
        }
        qCWarning(lcShelf) << "import failed:" << errorText(error, QString());
        play(FeedbackEvent::failure);
        const QString message = errorText(error, QString());
        // A file's own error is shown when it has text. Other sources get the fixed advice to copy
        // the image again from the web page.
        const QString shown = fromFile && !message.isEmpty() ? message : L("图片未能挂入，请在网页右键复制图片后重试");
        showStatus(shown, 2.6);
        return {shown, {}, {}};
    }
    // An empty failure marks success. The notice captures hung by value, since it runs after this
    // function has returned.
    return {{}, {hung.id}, [this, hung] {
        applyNotice(hung.shortText, hung.longText, hung.outcome ? hung.outcome->evictedCount : 0,
                    hung.outcome && hung.outcome->reachedCapacity);
    }};
}

FilmShelfController::FinishedImport FilmShelfController::finishImports(const ImportResult& result, qsizetype leftOver)
{
    if (result.error && isCancellation(result.error)) {
        m_view->setStatus(QString(), false, nullptr);
        return {L("收取已取消，文件未挂上展示架"), {}, {}};
    }
    QList<QUuid> ids;
    int count = 0;
    qint64 evicted = 0;
    bool reachedCapacity = false;
    QString shortText = L("图片已挂到顶部");
    QString longText = L("图片已挂到顶部 · 双击预览");
    if (!result.error) {
        for (qsizetype i = 0; i < result.items.size(); ++i) {
            // Each item succeeds or fails alone: with 5 resolved and 2 failing, 3 are hung and
            // count ends at 3.
            try {
                const HungImport hung = hangResolvedImport(result, i);
                ids.append(hung.id);
                ++count;
                evicted += hung.outcome ? hung.outcome->evictedCount : 0;
                reachedCapacity = reachedCapacity || (hung.outcome && hung.outcome->reachedCapacity);
                // Each item overwrites these; they are shown when exactly one was hung, as a
                // larger count replaces them below.
                shortText = hung.shortText;
                longText = hung.longText;
            } catch (const std::exception& e) {
                qCWarning(lcShelf) << "an import was skipped:" << e.what();
            }
        }
    } else {
        qCWarning(lcShelf) << "imports failed:" << errorText(result.error, QString());
    }
    if (count == 0) {
        play(FeedbackEvent::failure);
        showStatus(L("没有可挂入的内容"), 2.6);
        return {L("没有可挂入的内容"), {}, {}};
    }
    if (count > 1) {
        shortText = longText = localized(QStringLiteral("已挂入 {0} 项内容"), {count});
    }
    return {{}, ids, [this, leftOver, evicted, reachedCapacity, shortText, longText] {
        // Items left out must be mentioned, and so must old ones pushed out, hence the order:
        // both, left out alone, then applyNotice. With leftOver 3 and evicted 4, the first branch
        // names both numbers.
        if (leftOver > 0 && evicted > 0) {
            play(FeedbackEvent::commit);
            reveal(4.0);
            showStatus(localized(QStringLiteral("挂架上限 10 项 · 已挂入前 10 项（其余 {0} 项未挂入），原有 {1} 项已被顶掉"),
                                 {qlonglong(leftOver), evicted}),
                       3.8);
        } else if (leftOver > 0) {
            play(FeedbackEvent::commit);
            reveal(3.8);
            showStatus(localized(QStringLiteral("挂架上限 10 项 · 已挂入前 10 项，其余 {0} 项未挂入"), {qlonglong(leftOver)}), 3.6);
        } else {
            applyNotice(shortText, longText, evicted, reachedCapacity);
        }
    }};
}

void FilmShelfController::announceWhenKept(FinishedImport finished, std::function<void(const QString& failure)> done)
{
    // The cards, the status line and a later start's answer report the items as kept: they wait
    // until the index that holds them is on disk, so that a crash or power cut cannot take them
    // back. The main thread does not wait meanwhile.
    QPointer<FilmShelfController> self(this);
    // The QPointer is tested when the answer comes, as the store may call back after the
    // controller is gone.
    m_store->whenKept([self, finished = std::move(finished), done = std::move(done)](bool kept) {
        if (!self) {
            return;
        }
        // The cards are shown whether or not the write succeeded, because the items are in the
        // store by now; kept decides between notice and warning.
        self->presentHung(finished.hung);
        if (kept) {
            finished.notice();
            if (done) {
                done({});
            }
            return;
        }
        const QString failure = L("展示架未能写入磁盘，刚挂入的内容可能在重启后丢失");
        play(FeedbackEvent::failure);
        self->reveal(4.0);
        self->showStatus(failure, 3.6);
        if (done) {
            done(failure);
        }
    });
}

// Picks one message by weight: pushed-out items first, then a shelf that is now full, then the
// plain text. With evicted 2 and reachedCapacity true, the user reads about the 2 items.
void FilmShelfController::applyNotice(const QString& shortText, const QString& longText, qint64 evicted,
                                      bool reachedCapacity)
{
    if (evicted > 0) {
        reveal(3.8);
        play(FeedbackEvent::commit);
        showStatus(shortText + QStringLiteral(" · ") + localized(QStringLiteral("已满 10 项，最早 {0} 项已被顶掉"), {evicted}), 3.6);
    } else if (reachedCapacity) {
        reveal(3.8);
        play(FeedbackEvent::commit);
        showStatus(shortText + QStringLiteral(" · ") + L("已满 10/10，再新增将顶掉最早一项"), 3.4);
    } else {
        // No reveal in this case: presentHung or adoptAirDropItems has already asked for 3
        // seconds.
        play(FeedbackEvent::commit);
        showStatus(longText, 2.6);
    }
}

// Gives one prepared item to the store and builds its notice texts. It throws when the item has no
// prepared files or adoption fails, so the callers wrap it in a try block.
FilmShelfController::HungImport FilmShelfController::hangResolvedImport(const ImportResult& result, qsizetype index)
{
    const ResolvedShelfImport& item = result.items[index];
    // value() gives a null pointer for an index that is out of range. The raw pointer stays valid
    // because result still owns the files.
    FilmStore::PreparedImport* prepared = result.prepared.value(index).get();
    const double created = referenceDateNow();
    if (!prepared) {
        if (const std::exception_ptr error = result.prepareErrors.value(index)) {
            std::rethrow_exception(error);
        }
        throw PirkError(L("图片未能挂入，请在网页右键复制图片后重试"));
    }
    HungImport hung;
    hung.id = m_store->adoptImport(*prepared, created);
    switch (item.kind) {
    case ResolvedShelfImport::Kind::image:
        // Kept under revision 0 before the cards are built, so the new card can find it. The
        // thumbnail is made here, on the main thread, just when the worker brought none.
        m_thumbnails->keep(hung.id, 0, item.thumbnail.isNull() ? makeShelfThumbnail(item.image) : item.thumbnail);
        hung.shortText = L("图片已挂到顶部");
        hung.longText = L("图片已挂到顶部 · 双击预览");
        break;
    case ResolvedShelfImport::Kind::video:
        hung.shortText = L("视频已挂到顶部");
        hung.longText = L("视频已挂到顶部 · 双击播放");
        break;
    case ResolvedShelfImport::Kind::file:
        if (item.poster.isFolder) {
            hung.shortText = L("文件夹已挂到顶部");
            hung.longText = L("文件夹已挂到顶部 · 双击打开");
        } else {
            hung.shortText = L("文件已挂到顶部");
            hung.longText = L("文件已挂到顶部 · 双击打开");
        }
        break;
    }
    // Read at once, since it describes the latest append and the next adoption would replace it.
    hung.outcome = m_store->lastAppendOutcome();
    return hung;
}

// Prepares received images on the pool, then hangs them in one go on the main thread. done gets
// the paths that were hung; failed items and those beyond the tenth are missing from the set, so
// the caller can tell what was left out.
void FilmShelfController::hangAirDropItems(const QList<QPair<QString, QImage>>& items, bool keepInFinder,
                                           std::function<void(const QSet<QString>& hung)> done)
{
    if (items.isEmpty()) {
        done({});
        return;
    }
    using Prepared = PreparedAirDrop;
    const QList<QPair<QString, QImage>> taken = items.mid(0, kMaxImports);
    const QString folder = m_store->folder();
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
        // mapped keeps the input order, so results() lines up with taken although the items finish
        // in no fixed order.
        done(adoptAirDropItems(taken, watcher->future().results(), keepInFinder));
    });
    watcher->setFuture(QtConcurrent::mapped(QThreadPool::globalInstance(), taken, std::function(prepare)));
}

QSet<QString> FilmShelfController::adoptAirDropItems(const QList<QPair<QString, QImage>>& items,
                                                    const QList<PreparedAirDrop>& prepared,
                                                    bool keepInFinder)
{
    bringForward();
    QSet<QString> hung;
    qint64 evicted = 0;
    bool reachedCapacity = false;
    for (qsizetype i = 0; i < items.size() && i < prepared.size(); ++i) {
        if (!prepared[i].files) {
            continue;
        }
        QUuid id;
        try {
            id = m_store->adoptImport(*prepared[i].files, referenceDateNow());
        } catch (const PirkError& error) {
            qCInfo(lcShelf) << "a received image was not hung:" << error.message();
            continue;
        }
        m_thumbnails->keep(id, 0, prepared[i].thumbnail);
        // Selected and reloaded item by item, so each card exists before its swing and the last
        // one hung stays selected.
        m_selectedID = id;
        reloadCards();
        reveal(3.0);
        if (m_window->isVisible() && !isPaused() && !m_suspended && !m_view->acceptingDrop) {
            for (FilmCard* card : m_view->cards()) {
                if (card->record().id == id) {
                    card->playArrivalSwing();
                }
            }
            if (ShelfHandle* handle = m_view->handle()) {
                handle->pulseAccent();
            }
        }
        // Added after adoption has succeeded. Being a set of paths, it counts two items with the
        // same path once.
        hung.insert(items[i].first);
        // Outcomes are per append, so they are summed: 0, 1 and 1 pushed out give one notice about
        // 2.
        if (const std::optional<FilmStore::AppendOutcome> outcome = m_store->lastAppendOutcome()) {
            evicted += outcome->evictedCount;
            reachedCapacity = reachedCapacity || outcome->reachedCapacity;
        }
    }
    if (hung.isEmpty()) {
        return hung;
    }
    const int count = int(hung.size());
    QString shortText;
    if (keepInFinder) {
        shortText = count == 1 ? L("已挂入并保留在访达「下载」") : localized(QStringLiteral("已挂入 {0} 张并保留在访达「下载」"), {count});
    } else {
        shortText = count == 1 ? L("已挂入隔空投送图片") : localized(QStringLiteral("已挂入 {0} 张隔空投送图片"), {count});
    }
    QString longText;
    if (keepInFinder) {
        longText = count == 1 ? L("已挂入并保留在访达「下载」 · 双击预览")
                              : localized(QStringLiteral("已挂入 {0} 张并保留在访达「下载」 · 双击预览"), {count});
    } else {
        longText = count == 1 ? L("已挂入隔空投送图片 · 双击预览") : localized(QStringLiteral("已挂入 {0} 张隔空投送图片 · 双击预览"), {count});
    }
    applyNotice(shortText, longText, evicted, reachedCapacity);
    return hung;
}

void FilmShelfController::presentHung(const QList<QUuid>& ids)
{
    // ids must not be empty, which startImport ensures by returning early. The last one hung
    // becomes the selected card.
    m_selectedID = ids.last();
    reloadCards();
    reveal(3.0);
    if (m_window->isVisible() && !isPaused() && !m_suspended && !m_view->acceptingDrop) {
        if (ShelfHandle* handle = m_view->handle()) {
            handle->pulseAccent();
        }
        m_view->playPlusLanding();
    }
    // The swing lies outside the visibility test, so it is also requested from cards in a hidden
    // window.
    for (FilmCard* card : m_view->cards()) {
        if (ids.contains(card->record().id)) {
            card->playArrivalSwing();
        }
    }
}

} // namespace vq::shelf
