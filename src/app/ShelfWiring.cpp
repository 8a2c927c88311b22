// The shelf's place in the shell: created at launch, its callbacks, the menu's recent item.
#include "app/PirkApp.h"

#include "app/AppLog.h"
#include "app/ShellAlerts.h"
#include "app/ShelfPortAdapter.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/StandardDefaults.h"
#include "shelf/controller/FilmShelfController.h"

#include <QPointer>

namespace vq {

bool PirkApp::createShelf()
{
    try {
        filmShelf = std::make_unique<ShelfPortAdapter>(standardDefaults());
    } catch (const PirkError& error) {
        // The program runs on without a shelf; the menu and the hot keys keep working.
        qCWarning(lcApp) << "the shelf could not be opened; running without a shelf:" << error.message();
        showShellError(localized(QStringLiteral("展示架暂时无法载入：{0}"), {error.message()}));
        return false;
    }
    wireShelf();
    return true;
}

void PirkApp::wireShelf()
{
    auto* adapter = static_cast<ShelfPortAdapter*>(filmShelf.get());
    shelf::FilmShelfController& controller = adapter->controller();
    const QPointer<PirkApp> self(this);
    // onRecall and onEdit open the editor (EditorWiring).
    controller.onCompare = [self](const QList<QImage>&) {
        if (self) {
            self->notBuilt("comparison");
        }
    };
    controller.onStitchPreview = [self](const QImage&) {
        if (self) {
            self->notBuilt("stitch preview");
        }
    };
    controller.onExternalDragBeckon = [self](bool beckoning, const platform::ScreenRef& screen) {
        if (self) {
            self->islandBeckon(beckoning, screen);
        }
    };
    controller.shouldSuppressTopReveal = [self](QPointF point) { return self && self->shouldSuppressTopReveal(point); };
    controller.onExpandedChanged = [self](bool expanded) {
        if (self && self->island) {
            self->island->setShelfExpanded(expanded);
        }
    };
    controller.onPauseRequested = [self] {
        if (self) {
            self->toggleShelfPause(true);
        }
    };
    controller.onLongShotRequested = [self] {
        if (self) {
            self->startCapture(CaptureMode::scrolling);
        }
    };
    controller.onRegionShotRequested = [self] {
        if (self) {
            self->startCapture(CaptureMode::area);
        }
    };
    controller.onRecordRegionRequested = [self] {
        if (self) {
            self->toggleRegionRecording();
        }
    };
}

void PirkApp::openRecentFromMenu(const QUuid& id, const QRectF& anchor)
{
    if (filmShelf && filmShelf->openItem(id, anchor)) {
        return;
    }
    showShellError(localized(QStringLiteral("最近截图已更新，请重新打开菜单。")));
}

} // namespace vq
