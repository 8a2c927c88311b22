#include "shelf/controller/ShelfStitchHandOff.h"

#include "shelf/controller/FilmShelfController.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/Pasteboard.h"
#include "foundation/PirkError.h"
#include "foundation/Weakly.h"
#include "platform/Preferences.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/DeferredImageWrites.h"
#include "shelf/controller/ManageMenu.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/controller/ShelfStitchPreview.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/PosterFile.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/store/ShelfThumbnail.h"
#include "skin/toolbar/SliderSettings.h"
#include "stitching/StitchRendering.h"
#include "stitching/StitchStandIn.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <thread>

namespace vq::shelf {

namespace {

QString unreadableText()
{
    return foundation::localized(QStringLiteral("拼图失败，部分图片无法读取"));
}

} // namespace

ShelfStitchHandOff::ShelfStitchHandOff(FilmShelfController& shelf, FilmStore& store, ShelfThumbnails& thumbnails,
                                       DeferredImageWrites& deferredWrites, platform::Preferences& preferences)
    : m_shelf(shelf), m_store(store), m_thumbnails(thumbnails), m_deferredWrites(deferredWrites),
      m_preferences(preferences)
{
}

std::optional<QUuid> ShelfStitchHandOff::fail(const QString& text)
{
    qCWarning(lcShelf).noquote() << "stitch failed:" << text;
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
    m_shelf.showStatus(text, 2.6);
    return std::nullopt;
}

ShelfStitchHandOff::Composition ShelfStitchHandOff::compose(const QList<SourceRead>& reads,
                                                            const ShelfStitchPreview& settings)
{
    Composition out;
    // The files decode side by side; an edited image waiting for its write is used as it is.
    out.images = QtConcurrent::blockingMapped<QList<QImage>>(
        reads, [](const SourceRead& read) { return read.image.isNull() ? readPosterImage(read.path) : read.image; });
    if (std::any_of(out.images.cbegin(), out.images.cend(), [](const QImage& i) { return i.isNull(); })) {
        out.images.clear();
        out.error = unreadableText();
        return out;
    }
    // Resampled once here; the preview reuses the copies for every later composition.
    out.aligned = alignStitchSources(out.images, settings.direction);
    try {
        stitching::StitchRendering rendering = renderStitchImage(out.images, out.aligned, settings.direction,
                                                                 settings.gap, settings.border, settings.background);
        // The result holds the sources' pixels already: the decoded copies go here.
        stitching::adoptStitchItemViews(out.images, out.aligned, rendering.itemViews);
        out.image = std::move(rendering.image);
    } catch (const foundation::PirkError& error) {
        out = Composition{};
        out.error = error.message();
    }
    return out;
}

std::optional<QUuid> ShelfStitchHandOff::stitch(stitching::Direction direction)
{
    using stitching::Direction;
    if (m_composing) {
        qCInfo(lcShelf) << "a stitch is still being composed; another is not started";
        return std::nullopt;
    }
    QList<QUuid> ids;
    if (m_shelf.selection().isSelectMode() && m_shelf.selection().ids().size() > 1) {
        ids = m_shelf.selection().ids();
        m_shelf.selection().setLastMultiAction(direction == Direction::vertical ? ShelfMultiAction::stitchVertical
                                                                                : ShelfMultiAction::stitchHorizontal);
    } else {
        const QList<FilmRecord>& records = m_store.records();
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            if (it->isImage()) {
                ids.append(it->id);
            }
        }
    }
    if (ids.size() < 2) {
        return fail(foundation::localized(QStringLiteral("请至少选择 2 张图片")));
    }
    ShelfStitchPreview preview;
    preview.direction = direction;
    preview.gap = platform::readSetting(m_preferences, skin::kStitchGapSetting);
    preview.border = platform::readSetting(m_preferences, skin::kStitchBorderSetting);
    preview.background = skin::StitchBackgroundColor::parse(
                             m_preferences.stringValue(skin::kStitchBackgroundColorSetting.key).value_or(QString()))
                             .value_or(skin::StitchBackgroundColor::white());
    // What the pool reads (nothing there touches the store), the stored sizes and the cards'
    // pictures for the stand-in.
    FilmStore& store = m_store;
    QList<SourceRead> reads;
    QList<QSize> sizes;
    QList<QImage> pictures;
    for (const QUuid& id : ids) {
        const FilmRecord* record = store.record(id);
        if (!record || !record->isImage()) {
            return fail(unreadableText());
        }
        const bool pending = store.hasPendingImage(id);
        reads.append(pending ? SourceRead{store.loadImage(id), {}}
                             : SourceRead{{}, store.filePath(record->posterFileName())});
        sizes.append(QSize(int(record->width), int(record->height)));
        // A very tall image's thumbnail is its top only: its frame stays plain.
        pictures.append(posterThumbnailPlan(*record).cropTop ? QImage() : m_thumbnails.cachedOrLoad(*record));
        if (const auto frame = m_shelf.cardScreenFrame(id)) {
            preview.sourceRect = preview.sourceRect ? preview.sourceRect->united(*frame) : *frame;
        }
    }
    preview.id = QUuid::createUuid();
    const bool sized = std::all_of(sizes.cbegin(), sizes.cend(), [](const QSize& s) { return !s.isEmpty(); });
    if (!m_openPreview || !sized) {
        // No window to show a stand-in in (or no sizes to lay it out by): composed at once.
        return hang(preview, compose(reads, preview));
    }
    try {
        preview.standIn = stitchStandIn(sizes, pictures, direction, preview.gap, preview.border, preview.background);
    } catch (const foundation::PirkError& error) {
        return fail(error.message());
    }
    m_composing = preview.id;
    qCInfo(lcShelf) << "stitch of" << ids.size() << "images composing";
    QPointer<FilmShelfController> shelf(&m_shelf);
    // A thread of its own, not one of the pool's: the composition waits for decodes and bands it
    // hands to the pool, and the main thread's painting uses the pool too. Holding the only pool
    // thread of a one-core machine while waiting would stop both for good.
    std::thread([shelf = std::move(shelf), reads, preview]() mutable {
        Composition composition = compose(reads, preview);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [shelf = std::move(shelf), preview, composition = std::move(composition)] {
                if (!shelf || shelf->stitching().m_composing != preview.id) {
                    return; // cancelled, or the shelf is gone
                }
                ShelfStitchHandOff& self = shelf->stitching();
                self.m_composing.reset();
                if (!self.hang(preview, composition)) {
                    Q_EMIT shelf->stitchFailed(preview.id);
                }
            },
            Qt::QueuedConnection);
    }).detach();
    const auto open = m_openPreview; // the opener may replace itself
    open(preview);
    return preview.id;
}

void ShelfStitchHandOff::cancel(const QUuid& id)
{
    if (m_composing == id) {
        qCInfo(lcShelf) << "stitch cancelled while composing";
        m_composing.reset();
    }
}

std::optional<QUuid> ShelfStitchHandOff::hang(ShelfStitchPreview preview, const Composition& composition)
{
    if (composition.image.isNull()) {
        return fail(composition.error.isEmpty() ? unreadableText() : composition.error);
    }
    const bool composedLater = preview.standIn.has_value();
    preview.image = composition.image;
    preview.sources = composition.images;
    preview.alignedSources = composition.aligned;
    m_shelf.selection().leave();

    FilmRecord record;
    record.id = preview.id;
    record.created = referenceDateNow();
    record.width = preview.image.width();
    record.height = preview.image.height();
    record.imported = true;
    try {
        m_store.insertPending(record, preview.image);
    } catch (const foundation::PirkError& error) {
        m_shelf.reloadCards(); // select mode was left
        return fail(error.message());
    }
    try {
        m_store.pruneOrphans();
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "orphans not pruned after a stitch:" << error.message();
    }
    m_thumbnails.keep(record.id, 0, makeShelfThumbnail(preview.image));
    m_shelf.manageMenu().close();
    m_shelf.endGestures();
    m_shelf.setRevealState(ShelfRevealState::collapsed(false));
    m_shelf.presentation().applyPresentation(false);
    if (!m_openPreview) {
        try {
            foundation::copyPNGToPasteboard(preview.image);
        } catch (const foundation::PirkError& error) {
            qCWarning(lcShelf) << "the stitched image did not reach the clipboard:" << error.message();
        }
    }
    // Written once the preview is up: encoding a large stitch must not hold it back.
    m_deferredWrites.schedule(record.id, preview.image, DeferredImageWrites::kAfterStitch);
    announceWhenKept(record.id);
    qCInfo(lcShelf) << "stitched" << preview.sources.size() << "images into" << preview.image.size();
    if (composedLater) {
        Q_EMIT m_shelf.stitchComposed(preview);
    } else if (m_openPreview) {
        const auto open = m_openPreview;
        open(preview);
    }
    return record.id;
}

void ShelfStitchHandOff::announceWhenKept(const QUuid& id)
{
    // The card says the stitch is on the shelf: it waits until the picture is written and the
    // index naming it is on disk, so that a power cut cannot take it back (an index naming a
    // picture not yet written loses the record at the next opening). The preview and the
    // clipboard have the picture all along; the main thread does not wait.
    auto written = std::make_shared<QMetaObject::Connection>();
    *written = QObject::connect(
        &m_deferredWrites, &DeferredImageWrites::finished, &m_shelf, [this, id, written](const QUuid& finished) {
            if (finished != id || m_deferredWrites.isScheduled(id)) {
                return; // another record's, or a newer edit of the stitch is still to be written
            }
            QObject::disconnect(*written);
            if (!m_store.record(id)) {
                return; // removed meanwhile
            }
            if (m_store.hasPendingImage(id)) {
                reportNotKept(); // the write failed; the quit flush tries again
                return;
            }
            m_store.whenKept(foundation::weakly(m_shelf, [id](FilmShelfController& shelf, bool kept) {
                ShelfStitchHandOff& self = shelf.stitching();
                if (!kept) {
                    self.reportNotKept();
                    return;
                }
                if (!self.m_store.record(id)) {
                    return;
                }
                shelf.showHung(id);
                shelf.presentation().applyPresentation(false);
                foundation::AppFeedback::shared().play(foundation::FeedbackEvent::commit);
            }));
        });
}

void ShelfStitchHandOff::reportNotKept()
{
    const QString failure = foundation::localized(QStringLiteral("展示架未能写入磁盘，刚挂入的内容可能在重启后丢失"));
    qCWarning(lcShelf).noquote() << "the stitch is not on disk";
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
    m_shelf.reloadCards();
    m_shelf.showStatus(failure, 3.6);
}

} // namespace vq::shelf
