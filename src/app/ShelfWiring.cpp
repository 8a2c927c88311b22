#include "app/ShelfWiring.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/ComparisonWiring.h"
#include "app/EditorWiring.h"
#include "app/PirkApp.h"
#include "app/RecordingControls.h"
#include "app/ShellPeers.h"
#include "app/ShelfSwitches.h"
#include "app/ShellAlerts.h"
#include "app/ShelfPortAdapter.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/StandardDefaults.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/store/FilmStore.h"

#include <QPointer>

namespace vq {

bool ShelfWiring::createShelf()
{
    std::unique_ptr<shelf::FilmShelfController> controller;
    try {
        controller = std::make_unique<shelf::FilmShelfController>(std::nullopt, standardDefaults());
    } catch (const PirkError& error) {
        // The program runs on without a shelf; the menu and the hot keys keep working.
        qCWarning(lcApp) << "the shelf could not be opened; running without a shelf:" << error.message();
        showShellError(localized(QStringLiteral("展示架暂时无法载入：{0}"), {error.message()}));
        return false;
    }
    if (const std::optional<QString>& notice = controller->store().openingNotice()) {
        // The store set an unreadable index aside and starts empty: said once, at this start.
        showShellError(*notice);
    }
    wire(*controller);
    m_app.peers().setShelf(std::make_unique<ShelfPortAdapter>(std::move(controller)));
    return true;
}

void ShelfWiring::wire(shelf::FilmShelfController& controller)
{
    const QPointer<PirkApp> self(&m_app);
    // A double click and the "编辑" row open the item in the editor, which closes back onto its card.
    const QPointer<shelf::FilmShelfController> shelf(&controller);
    const auto openInEditor = [self, shelf](const QUuid& id, const QImage& image, bool edit) {
        if (!self || !shelf) {
            return;
        }
        self->editors().openRecord(id, image, edit, shelf->lastRecallAnchor, [shelf, id]() -> std::optional<QRectF> {
            if (!shelf) {
                return std::nullopt;
            }
            shelf->reveal(EditorWiring::kRetractReveal);
            return shelf->cardScreenFrame(id);
        }, shelf.data());
    };
    controller.onRecall = [openInEditor](const QUuid& id, const QImage& image) { openInEditor(id, image, false); };
    controller.onEdit = [openInEditor](const QUuid& id, const QImage& image) { openInEditor(id, image, true); };
    // Remembered editing layers go with their items.
    controller.onRecordsChanged = [self](const QSet<QUuid>& ids) {
        if (self) {
            self->editors().sessions().prune(ids);
        }
    };
    controller.onCompare = [self](const QList<QImage>& images) {
        if (self) {
            self->comparisons().open(images, std::nullopt);
        }
    };
    controller.onStitchPreview = [self](const QImage&) {
        if (self) {
            ShellPeers::notBuilt("stitch preview");
        }
    };
    controller.onExternalDragBeckon = [self](bool beckoning, const platform::ScreenRef& screen) {
        if (self) {
            self->shelfWiring().islandBeckon(beckoning, screen);
        }
    };
    controller.shouldSuppressTopReveal = [self](QPointF point) {
        return self && self->shelfWiring().shouldSuppressTopReveal(point);
    };
    controller.onExpandedChanged = [self](bool expanded) {
        if (self && self->peers().island()) {
            self->peers().island()->setShelfExpanded(expanded);
        }
    };
    controller.onPauseRequested = [self] {
        if (self) {
            self->shelfSwitches().toggleShelfPause(true);
        }
    };
    controller.onLongShotRequested = [self] {
        if (self) {
            self->captures().startCapture(CaptureEntry::CaptureMode::scrolling);
        }
    };
    controller.onRegionShotRequested = [self] {
        if (self) {
            self->captures().startCapture(CaptureEntry::CaptureMode::area);
        }
    };
    controller.onRecordRegionRequested = [self] {
        if (self) {
            self->captures().toggleRegionRecording();
        }
    };
}

void ShelfWiring::islandBeckon(bool active, const platform::ScreenRef& screen)
{
    if (IslandPort* island = m_app.peers().island()) {
        // No hint while a capture is busy or a recording exists: a drop would not be taken.
        island->setBeckon(active && !m_app.captures().isBusy() && !m_app.recording().hasSession(), screen);
    }
}

bool ShelfWiring::shouldSuppressTopReveal(const QPointF& location) const
{
    const IslandPort* island = m_app.peers().island();
    return island && island->coversTopReveal(location);
}

void ShelfWiring::openRecentFromMenu(const QUuid& id, const QRectF& anchor)
{
    ShelfPort* shelf = m_app.peers().shelf();
    if (shelf && shelf->openItem(id, anchor)) {
        return;
    }
    showShellError(localized(QStringLiteral("最近截图已更新，请重新打开菜单。")));
}

} // namespace vq
