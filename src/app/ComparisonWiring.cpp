#include "app/ComparisonWiring.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/EditorWiring.h"
#include "app/FilmBinding.h"
#include "app/StatusMenu.h"
#include "comparison/ComparedImages.h"
#include "comparison/ComparisonController.h"
#include "comparison/ComparisonPane.h"
#include "comparison/ComparisonSurface.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/OffMain.h"
#include "foundation/PirkError.h"
#include "foundation/SaveImage.h"
#include "foundation/Weakly.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/PosterFile.h"

#include <algorithm>
#include <memory>

namespace vq::app {

using shelf::FilmRecord;
using shelf::FilmStore;

namespace {

qint64 revisionOf(const FilmStore& store, const QUuid& id)
{
    const FilmRecord* record = store.record(id);
    return record ? record->revision.value_or(0) : 0;
}

// The union of the cards' frames on screen (global, y up), or none when none is shown.
std::optional<QRectF> cardsFrame(shelf::FilmShelfController& shelf, const QList<QUuid>& ids)
{
    std::optional<QRectF> frame;
    for (const QUuid& id : ids) {
        if (const auto card = shelf.cardScreenFrame(id)) {
            frame = frame ? frame->united(*card) : *card;
        }
    }
    return frame;
}

// What a load needs of one item: its pending image, or the file to read on the pool.
struct PendingRead {
    QImage image;
    QString path;
};

// Reads the items' images on the pool and hands them to arrived on the main thread, unless
// receiver is gone by then.
void readOnPool(QObject& receiver, const QList<PendingRead>& reads, std::function<void(const QList<QImage>&)> arrived)
{
    foundation::runOffMain(
        &receiver,
        [reads] {
            return comparison::readComparedImages(int(reads.size()), [&reads](int i) {
                return comparison::withReducedCopy(reads[i].image.isNull() ? shelf::readPosterImage(reads[i].path)
                                                                           : reads[i].image);
            });
        },
        std::move(arrived));
}

} // namespace

ComparisonWiring::ComparisonWiring(CaptureEntry& captures, EditorWiring& editors, StatusMenu& menu)
    : m_captures(captures), m_editors(editors), m_menu(menu)
{
    connect(&platform::service<platform::Screens>(), &platform::Screens::screensChanged, this,
            &ComparisonWiring::keepOnScreen);
}

ComparisonWiring::~ComparisonWiring()
{
    closeImmediately();
}

void ComparisonWiring::openRecords(const QList<QUuid>& ids, shelf::FilmShelfController* shelfController)
{
    if (!shelfController || ids.size() < 2 || ids.size() > 4) {
        return;
    }
    if (m_captures.isBusy()) {
        qCInfo(lcApp) << "a capture runs; the comparison is not opened";
        return;
    }
    closeMenu();
    QList<PendingRead> reads;
    shelf::FilmStore& store = shelfController->store();
    for (const QUuid& id : ids) {
        const FilmRecord* record = store.record(id);
        if (!record || !record->isImage()) {
            qCWarning(lcApp) << "a compared item is not an image:" << id;
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
            return;
        }
        // An edit not yet written is the item's image; the rest is read from its file.
        reads.append(store.hasPendingImage(id) ? PendingRead{store.loadImage(id), {}}
                                               : PendingRead{{}, store.filePath(record->posterFileName())});
    }
    if (openReduced(ids, shelfController)) {
        // The window shows the thumbnails; the images follow from the pool. The items are bound
        // once their images are in, while the shelf is still there.
        const quint64 generation = m_generation;
        const auto bindItems =
            foundation::weakly(*shelfController, [this, ids](shelf::FilmShelfController& shelf) { bind(ids, &shelf); });
        readOnPool(*this, reads, [this, bindItems, generation](const QList<QImage>& images) {
            if (generation != m_generation || !m_controller) {
                return;
            }
            if (std::any_of(images.begin(), images.end(), [](const QImage& image) { return image.isNull(); })) {
                qCWarning(lcApp) << "a compared image cannot be read; the comparison closes";
                foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
                closeImmediately();
                return;
            }
            qCInfo(lcApp) << kLoadedLog << images.size();
            m_controller->imagesDecoded(images);
            bindItems();
        });
        return;
    }
    const quint64 generation = ++m_generation;
    // Opened only while the shelf is still there.
    const auto openItems = foundation::weakly(
        *shelfController, [this, ids, generation](shelf::FilmShelfController& shelf, const QList<QImage>& images) {
            if (generation != m_generation) {
                return;
            }
            for (const QImage& image : images) {
                if (image.isNull()) {
                    qCWarning(lcApp) << "a compared image cannot be read; the comparison is not opened";
                    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
                    return;
                }
            }
            qCInfo(lcApp) << kLoadedLog << images.size();
            open(images, cardsFrame(shelf, ids), ids, &shelf);
        });
    readOnPool(*this, reads, [openItems](const QList<QImage>& images) { openItems(images); });
}

bool ComparisonWiring::openReduced(const QList<QUuid>& ids, shelf::FilmShelfController* shelfController)
{
    shelf::FilmStore& store = shelfController->store();
    QList<QSize> sizes;
    QList<QImage> reduced;
    for (const QUuid& id : ids) {
        const FilmRecord* record = store.record(id);
        // An edit not yet written has no thumbnail of its own yet; a very tall image's is its top.
        if (!record || store.hasPendingImage(id) || shelf::posterThumbnailPlan(*record).cropTop) {
            return false;
        }
        const QImage thumbnail = shelfController->thumbnails().cachedOrLoad(*record);
        if (thumbnail.isNull() || record->width <= 0 || record->height <= 0) {
            return false;
        }
        sizes.append(QSize(int(record->width), int(record->height)));
        reduced.append(thumbnail);
    }
    ++m_generation;
    closeImmediately();
    m_editors.closeEditor();
    install(new comparison::ComparisonController(sizes, reduced, cardsFrame(*shelfController, ids), this));
    return true;
}

comparison::ComparisonController* ComparisonWiring::open(const QList<QImage>& images, std::optional<QRectF> source,
                                                         const QList<QUuid>& ids, shelf::FilmShelfController* shelf)
{
    if (images.size() < 2 || images.size() > 4) {
        return nullptr;
    }
    closeMenu();
    ++m_generation;
    closeImmediately();
    m_editors.closeEditor();
    install(new comparison::ComparisonController(images, source, this));
    if (shelf && ids.size() == images.size()) {
        bind(ids, shelf);
    }
    return m_controller.data();
}

comparison::ComparisonController* ComparisonWiring::install(comparison::ComparisonController* opened)
{
    m_controller = opened;
    // Emitted from the controller's own close, so it goes later.
    connect(opened, &comparison::ComparisonController::closed, this, [this, opened] {
        if (m_controller == opened) {
            m_controller.clear();
        }
        opened->deleteLater();
    });
    return opened;
}

void ComparisonWiring::bind(const QList<QUuid>& ids, shelf::FilmShelfController* shelfController)
{
    comparison::ComparisonController* bound = m_controller.data();
    if (!bound || !bound->surface()) {
        return;
    }
    try {
        shelfController->store().markCompared(ids);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcApp) << "the compared items were not marked:" << error.message();
    }
    // The items the panes stand for, shared by the window's callbacks below.
    struct Context {
        QPointer<shelf::FilmShelfController> shelf;
        QList<FilmBinding> bindings;
    };
    auto context = std::make_shared<Context>();
    context->shelf = shelfController;
    comparison::ComparisonSurface* surface = bound->surface();
    for (int i = 0; i < ids.size() && i < surface->paneCount(); ++i) {
        FilmBinding binding;
        binding.id = ids[i];
        // The image a pane opened with stands for the item's revision at open.
        binding.displayedAtOpen = surface->pane(i).displayed();
        binding.revisionAtOpen = revisionOf(shelfController->store(), ids[i]);
        context->bindings.append(binding);
    }
    bound->setReturnTarget(
        foundation::weaklyOr(*shelfController, std::optional<QRectF>(), [context](shelf::FilmShelfController& shelf) {
            shelf.reveal(EditorWiring::kRetractReveal);
            std::optional<QRectF> target;
            for (const FilmBinding& binding : context->bindings) {
                if (const auto card = shelf.cardScreenFrame(binding.id)) {
                    target = target ? target->united(*card) : *card;
                }
            }
            return target;
        }));
    // With the shelf as context: once it is gone, an edit reaches nobody.
    connect(surface, &comparison::ComparisonSurface::paneImageChanged, shelfController,
            [context, shelfController](int index, const QImage& image) {
                if (index < 0 || index >= context->bindings.size()) {
                    return;
                }
                const FilmBinding& binding = context->bindings[index];
                if (shelfController->store().record(binding.id)) {
                    shelfController->replaceImage(binding.id, image, binding.revisionFor(image));
                }
            });
    // The saver lives in the surface, which it reads. An item still on the shelf is saved the
    // shelf's way; one that has left it (or a shelf that is gone) is saved as the pane shows it.
    surface->setImageSaver([context, surface](int index) -> QUrl {
        if (index < 0 || index >= context->bindings.size()) {
            throw foundation::PirkError(foundation::localized(QStringLiteral("预览已关闭")));
        }
        shelf::FilmShelfController* shelf = context->shelf.data();
        FilmBinding& binding = context->bindings[index];
        if (shelf && shelf->store().record(binding.id)) {
            const QString saved = shelf->saveToDefaultFolder(binding.id);
            if (index < surface->paneCount()) {
                binding.savedImage = surface->pane(index).displayed();
                binding.savedRevision = revisionOf(shelf->store(), binding.id);
            }
            return QUrl::fromLocalFile(saved);
        }
        if (index >= surface->paneCount()) {
            throw foundation::PirkError(foundation::localized(QStringLiteral("预览已关闭")));
        }
        return foundation::saveImageAsPNG(surface->pane(index).displayed(), QStringLiteral("Shot"));
    });
}

void ComparisonWiring::closeMenu()
{
    // The window comes up in place of the menu, and a menu on its way is not shown over it.
    m_menu.cancelPendingPresentation();
    m_menu.dismiss();
}

void ComparisonWiring::closeImmediately()
{
    if (m_controller) {
        const QPointer<comparison::ComparisonController> old = m_controller;
        m_controller.clear();
        old->closeImmediately();
        if (old) {
            old->deleteLater();
        }
    }
}

void ComparisonWiring::keepOnScreen()
{
    if (m_controller) {
        m_controller->keepWindowOnScreen();
    }
}

} // namespace vq::app
