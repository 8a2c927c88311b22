#include "shelf/controller/ShelfStitchHandOff.h"

#include "shelf/controller/FilmShelfController.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/Pasteboard.h"
#include "foundation/PirkError.h"
#include "platform/Preferences.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/DeferredImageWrites.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/store/ShelfThumbnail.h"
#include "skin/toolbar/SliderSettings.h"
#include "stitching/StitchRendering.h"

#include <QtConcurrent/QtConcurrentMap>

namespace vq::shelf {

ShelfStitchHandOff::ShelfStitchHandOff(FilmShelfController& shelf, platform::Preferences& preferences)
    : m_shelf(shelf), m_preferences(preferences)
{
}

std::optional<QUuid> ShelfStitchHandOff::stitch(ShelfImageStitcher::Direction direction)
{
    using ShelfImageStitcher::Direction;
    QList<QUuid> ids;
    if (m_shelf.selection().isSelectMode() && m_shelf.selection().ids().size() > 1) {
        ids = m_shelf.selection().ids();
        m_shelf.selection().setLastMultiAction(direction == Direction::vertical ? ShelfMultiAction::stitchVertical
                                                            : ShelfMultiAction::stitchHorizontal);
    } else {
        const QList<FilmRecord>& records = m_shelf.store().records();
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            if (it->isImage()) {
                ids.append(it->id);
            }
        }
    }
    const auto fail = [this](const QString& text) -> std::optional<QUuid> {
        qCWarning(lcShelf).noquote() << "stitch failed:" << text;
        AppFeedback::shared().play(FeedbackEvent::failure);
        m_shelf.showStatus(text, 2.6);
        return std::nullopt;
    };
    if (ids.size() < 2) {
        return fail(localized(QStringLiteral("请至少选择 2 张图片")));
    }
    // An edited image still waiting for its write is read from memory: nothing has to reach
    // the disk first. The files decode side by side on the pool while this thread waits, so
    // nothing touches the store meanwhile.
    const QList<QImage> images = QtConcurrent::blockingMapped<QList<QImage>>(
        ids, [store = &m_shelf.store()](const QUuid& id) { return store->loadImage(id); });
    std::optional<QRectF> sourceRect;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QUuid& id = ids[i];
        if (images[i].isNull() || images[i].width() < 1 || images[i].height() < 1) {
            return fail(localized(QStringLiteral("拼图失败，部分图片无法读取")));
        }
        if (const auto frame = m_shelf.cardScreenFrame(id)) {
            sourceRect = sourceRect ? sourceRect->united(*frame) : *frame;
        }
    }
    ShelfStitchPreview preview;
    preview.direction = direction;
    preview.gap = platform::readSetting(m_preferences, kStitchGapSetting);
    preview.border = platform::readSetting(m_preferences, kStitchBorderSetting);
    preview.background = StitchBackgroundColor::parse(m_preferences.stringValue(kStitchBackgroundColorSetting.key).value_or(QString()))
                             .value_or(StitchBackgroundColor::white());
    preview.sourceRect = sourceRect;
    // Resampled once here; the preview reuses the copies for every later composition.
    preview.alignedSources = alignStitchSources(images, direction);
    try {
        preview.image = renderStitchImage(images, preview.alignedSources, direction, preview.gap, preview.border,
                                          preview.background)
                            .image;
    } catch (const PirkError& error) {
        return fail(error.message());
    }
    preview.sources = images;
    m_shelf.selection().leave();

    FilmRecord record;
    record.id = QUuid::createUuid();
    record.created = referenceDateNow();
    record.width = preview.image.width();
    record.height = preview.image.height();
    record.imported = true;
    try {
        m_shelf.store().insertPending(record, preview.image);
    } catch (const PirkError& error) {
        m_shelf.reloadCards();  // select mode was left
        return fail(error.message());
    }
    try {
        m_shelf.store().pruneOrphans();
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "orphans not pruned after a stitch:" << error.message();
    }
    preview.id = record.id;
    m_shelf.thumbnails().keep(record.id, 0, makeShelfThumbnail(preview.image));
    m_shelf.closeManagementMenu();
    m_shelf.endGestures();
    m_shelf.setRevealState(ShelfRevealState::collapsed(false));
    m_shelf.showHung(record.id);
    m_shelf.applyPresentation(false);
    if (!m_shelf.onStitchPreview) {
        try {
            copyPNGToPasteboard(preview.image);
        } catch (const PirkError& error) {
            qCWarning(lcShelf) << "the stitched image did not reach the clipboard:" << error.message();
        }
    }
    // Written once the preview is up: encoding a large stitch must not hold it back.
    m_shelf.deferredWrites().schedule(record.id, preview.image, DeferredImageWrites::kAfterStitch);
    AppFeedback::shared().play(FeedbackEvent::commit);
    qCInfo(lcShelf) << "stitched" << images.size() << "images into" << preview.image.size();
    if (m_shelf.onStitchPreview) {
        m_shelf.onStitchPreview(preview);
    }
    return record.id;
}

} // namespace vq::shelf
