#include "app/AirDropWiring.h"
#include "app/ShelfWiring.h"

#include "app/AppLog.h"
#include "app/CaptureEntry.h"
#include "app/ComparisonWiring.h"
#include "app/EditorWiring.h"
#include "app/StatusMenu.h"
#include "app/RecordingControls.h"
#include "app/ShellPeers.h"
#include "app/ShelfSwitches.h"
#include "app/ShellAlerts.h"
#include "app/ShelfPortAdapter.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/StandardDefaults.h"
#include "foundation/Weakly.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/controller/ShelfStitchHandOff.h"
#include "editor/window/Editor.h"
#include "shelf/store/FilmStore.h"
#include "foundation/Pasteboard.h"
#include "editor/stitch/StitchMode.h"
#include "foundation/StandInImage.h"

#include <QPointer>

namespace vq::app {

namespace {

// Where an editor opened from a shelf item closes: the shelf shows and the item's card, if any.
EditorWiring::Retract retractOnto(shelf::FilmShelfController& shelf, const QUuid& id)
{
    return foundation::weaklyOr(shelf, std::optional<QRectF>(), [id](shelf::FilmShelfController& target) {
        target.reveal(EditorWiring::kRetractReveal);
        return target.cardScreenFrame(id);
    });
}

} // namespace

bool ShelfWiring::createShelf()
{
    std::unique_ptr<shelf::FilmShelfController> controller;
    try {
        controller = std::make_unique<shelf::FilmShelfController>(std::nullopt, foundation::standardDefaults());
    } catch (const foundation::PirkError& error) {
        // The program runs on without a shelf; the menu and the hot keys keep working.
        qCWarning(lcApp) << "the shelf could not be opened; running without a shelf:" << error.message();
        showShellError(foundation::localized(QStringLiteral("展示架暂时无法载入：{0}"), {error.message()}));
        return false;
    }
    if (const std::optional<QString>& notice = controller->store().openingNotice()) {
        // The store set an unreadable index aside and starts empty: said once, at this start.
        showShellError(*notice);
    }
    wire(*controller);
    m_airDrop.wire(*controller);
    m_peers.setShelf(std::make_unique<ShelfPortAdapter>(std::move(controller)));
    return true;
}

void ShelfWiring::wire(shelf::FilmShelfController& controller)
{
    using Shelf = shelf::FilmShelfController;
    // Connected with this wiring as context: a connection goes with whichever of the two goes first.
    Shelf* shelf = &controller;
    // A double click and the "编辑" row open the item in the editor, which closes back onto its card.
    const auto openInEditor = [this, shelf](const QUuid& id, const shelf::ShelfOpening& opening, bool edit) {
        m_editors.openRecord(id, opening, edit, shelf->lastRecallAnchor(), retractOnto(*shelf, id), shelf);
    };
    QObject::connect(
        shelf, &Shelf::recallRequested, this,
        [openInEditor](const QUuid& id, const shelf::ShelfOpening& opening) { openInEditor(id, opening, false); });
    QObject::connect(
        shelf, &Shelf::editRequested, this,
        [openInEditor](const QUuid& id, const shelf::ShelfOpening& opening) { openInEditor(id, opening, true); });
    // Remembered editing layers go with their items.
    QObject::connect(shelf, &Shelf::recordsChanged, this,
                     [this](const QSet<QUuid>& ids) { m_editors.sessions().prune(ids); });
    QObject::connect(
        shelf, &Shelf::compareRequested, this,
        [this, shelf](const QList<QUuid>& ids, const QList<QImage>&) { m_comparisons.openRecords(ids, shelf); });
    controller.stitching().setPreviewOpener(foundation::weakly(
        *this, controller, [](ShelfWiring& wiring, Shelf& shelf, const Shelf::StitchPreview& preview) {
            wiring.openStitchPreview(preview, shelf);
        }));
    QObject::connect(shelf, &Shelf::stitchComposed, this,
                     [this, shelf](const Shelf::StitchPreview& preview) { stitchComposed(preview, *shelf); });
    QObject::connect(shelf, &Shelf::stitchFailed, this, [this](const QUuid&) { stitchFailed(); });
    QObject::connect(shelf, &Shelf::externalDragBeckonChanged, this,
                     [this](bool beckoning, const platform::ScreenRef& screen) { islandBeckon(beckoning, screen); });
    controller.setTopRevealSuppression(foundation::weaklyOr(
        *this, false, [](ShelfWiring& wiring, QPointF point) { return wiring.shouldSuppressTopReveal(point); }));
    QObject::connect(shelf, &Shelf::expandedChanged, this, [this](bool expanded) {
        if (m_peers.island()) {
            m_peers.island()->setShelfExpanded(expanded);
        }
    });
    QObject::connect(shelf, &Shelf::pauseRequested, this, [this] { m_shelfSwitches.toggleShelfPause(true); });
    QObject::connect(shelf, &Shelf::longShotRequested, this, [this] {
        m_captures.startCapture(foundation::CaptureRequest(foundation::CaptureMode::longShot));
    });
    QObject::connect(shelf, &Shelf::regionShotRequested, this,
                     [this] { m_captures.startCapture(foundation::CaptureRequest(foundation::CaptureMode::region)); });
    QObject::connect(shelf, &Shelf::regionRecordingRequested, this, [this] { m_captures.toggleRegionRecording(); });
}

void ShelfWiring::islandBeckon(bool active, const platform::ScreenRef& screen)
{
    if (IslandPort* island = m_peers.island()) {
        // No hint while a capture is busy or a recording exists: a drop would not be taken.
        island->setBeckon(active && !m_captures.isBusy() && !m_recording.hasSession(), screen);
    }
}

bool ShelfWiring::shouldSuppressTopReveal(const QPointF& location) const
{
    const IslandPort* island = m_peers.island();
    return island && island->coversTopReveal(location);
}

void ShelfWiring::openRecentFromMenu(const QUuid& id, const QRectF& anchor)
{
    ShelfPort* shelf = m_peers.shelf();
    if (shelf && shelf->openItem(id, anchor)) {
        return;
    }
    showShellError(foundation::localized(QStringLiteral("最近截图已更新，请重新打开菜单。")));
}

void ShelfWiring::openStitchPreview(const shelf::FilmShelfController::StitchPreview& preview,
                                    shelf::FilmShelfController& shelf)
{
    using stitching::Direction;
    // Not while a capture runs or the open editor is busy, nor without two sources or the item.
    const editor::Editor* current = m_editors.current();
    const qsizetype sources = preview.standIn ? preview.standIn->itemFrames.size() : preview.sources.size();
    if (m_captures.isBusy() || (current && current->busy()) || sources < 2
        || (!preview.standIn && !shelf.store().record(preview.id))) {
        qCInfo(lcApp) << "the stitch preview is not opened";
        return;
    }
    m_menu.cancelPendingPresentation();
    m_menu.dismiss();
    // Taken before the preview puts the stitch on the clipboard.
    const auto clipboard = std::make_shared<foundation::PasteboardSnapshot>(foundation::snapshotPasteboard());
    editor::EditorOpenOptions options;
    const qlonglong count = sources;
    options.hint = preview.direction == Direction::vertical
        ? foundation::localized(QStringLiteral("竖向拼图（{0} 张）· 拖图换顺序 · 拖滑杆调边距"), {count})
        : foundation::localized(QStringLiteral("横向拼图（{0} 张）· 拖图换顺序 · 拖滑杆调边距"), {count});
    options.hintTone = 1;
    options.motionSource = preview.sourceRect;
    options.stitch = editor::StitchRequest{preview.sources,
                                           preview.alignedSources,
                                           preview.direction,
                                           preview.gap,
                                           preview.border,
                                           preview.background,
                                           {},
                                           {}};
    if (preview.standIn) {
        // Opened on the cards' thumbnails laid out as the stitch will be; the composed image
        // takes their place (and goes to the clipboard) when it arrives.
        options.image = foundation::standInImage(preview.standIn->size);
        options.stitch->picture = preview.standIn->picture;
        options.stitch->frames = preview.standIn->itemFrames;
    } else {
        options.image = preview.image;
        options.copyOnOpen = true;
    }
    const QUuid id = preview.id;
    shelf::FilmShelfController* target = &shelf;
    editor::Editor* opened = m_editors.open(std::move(options), retractOnto(shelf, id));
    if (!preview.standIn) {
        m_editors.bindToFilm(id, &shelf);
    }
    editor::StitchMode* mode = opened->stitchMode();
    // The clipboard is put back even when the shelf went first.
    const auto dropStitch = foundation::weakly(*target, [id](shelf::FilmShelfController& owner) {
        owner.stitching().cancel(id);
        owner.removeRecord(id);
    });
    mode->setFromShelf(true);
    QObject::disconnect(mode, &editor::StitchMode::shelfStitchCancelled, nullptr, nullptr);
    QObject::connect(mode, &editor::StitchMode::shelfStitchCancelled, mode, [dropStitch, clipboard] {
        dropStitch();
        foundation::restorePasteboard(*clipboard);
    });
    // The editor stored the spacing and colour; the direction leads the shelf's next stitch.
    QObject::disconnect(mode, &editor::StitchMode::preferenceChanged, &shelf, nullptr);
    QObject::connect(mode, &editor::StitchMode::preferenceChanged, &shelf,
                     [target](Direction direction, qint64, qint64, const skin::StitchBackgroundColor&) {
                         target->selection().setLastMultiAction(direction == Direction::vertical
                                                                    ? shelf::ShelfMultiAction::stitchVertical
                                                                    : shelf::ShelfMultiAction::stitchHorizontal);
                     });
}

void ShelfWiring::stitchComposed(const shelf::FilmShelfController::StitchPreview& preview,
                                 shelf::FilmShelfController& shelf)
{
    editor::Editor* opened = m_editors.current();
    editor::StitchMode* mode = opened ? opened->stitchMode() : nullptr;
    if (!mode || !mode->composing()) {
        return; // the preview was closed meanwhile: the stitch stays on the shelf
    }
    opened->stitchComposed(preview.image,
                           editor::StitchRequest{preview.sources,
                                                 preview.alignedSources,
                                                 preview.direction,
                                                 preview.gap,
                                                 preview.border,
                                                 preview.background,
                                                 {},
                                                 {}});
    m_editors.bindToFilm(preview.id, &shelf);
}

void ShelfWiring::stitchFailed()
{
    editor::Editor* opened = m_editors.current();
    if (opened && opened->stitchMode() && opened->stitchMode()->composing()) {
        // The shelf said why; the window on a stitch that will not come closes.
        opened->stitchMode()->setFromShelf(false);
        opened->setRetractTarget(nullptr);
        opened->dismiss();
    }
}

} // namespace vq::app
