// The manage menu, the handle's menu and the whole-shelf actions only they reach.
#include "shelf/controller/ManageMenu.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/SaveFolders.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/ShelfHandleHints.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/controller/HandOutCopies.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/ShelfPointerTick.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfWindow.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"
#include "shelf/store/CountedText.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace vq::shelf {

namespace {

PirkMenuRow item(const QString& title, const QString& symbol, bool disabled, const std::function<void()>& action,
                 const QString& help = {})
{
    PirkMenuRow row = PirkMenuRow::command(title, action, symbol);
    row.disabled = disabled || !action;
    row.help = help;
    return row;
}

void appendUndoRows(PirkMenuRows& rows, const ShelfMenuState& state, const ShelfMenuActions& actions)
{
    if (!state.canUndo) {
        return;
    }
    rows.append(item(localized(QStringLiteral("撤销上次丢弃（30秒内）")), QStringLiteral("arrow.uturn.backward"), false,
                     actions.undoDiscard));
    rows.append(PirkMenuRow::separator());
}

void appendSaveAndDiscard(PirkMenuRows& rows, const ShelfMenuState& state, const ShelfMenuActions& actions, bool help)
{
    rows.append(item(localized(QStringLiteral("全部保存")), QStringLiteral("square.and.arrow.down"), state.records == 0,
                     actions.saveAll,
                     help ? localized(QStringLiteral("保存到 {0}；未改动的已保存内容不会重复保存。"), {state.screenshotFolder})
                          : QString()));
    if (!help) {
        rows.append(PirkMenuRow::separator());
    }
    rows.append(item(localized(QStringLiteral("全部丢弃（不保存）")), QStringLiteral("trash"), state.records == 0,
                     actions.discardAll,
                     help ? localized(QStringLiteral("清除架上暂存，已保存的图片和录屏保留。")) : QString()));
}

} // namespace

PirkMenuRows manageMenuRows(const ShelfMenuState& state, const ShelfMenuActions& actions)
{
    PirkMenuRows rows;
    appendUndoRows(rows, state, actions);
    const QString images = QString::number(state.images);
    const QString selected = QString::number(state.selected);
    if (state.selectMode) {
        rows.append(item(localized(QStringLiteral("所选 {0} 张竖向拼图"), {selected}), QStringLiteral("rectangle.split.1x2"),
                         state.selected < 2, actions.stitchVertical));
        rows.append(item(localized(QStringLiteral("所选 {0} 张横向拼图"), {selected}), QStringLiteral("rectangle.split.2x1"),
                         state.selected < 2, actions.stitchHorizontal));
        if (state.selected >= 2 && state.selected <= 4) {
            rows.append(item(localized(QStringLiteral("开始对比（{0} 张）"), {selected}), QStringLiteral("square.grid.2x2"),
                             false, actions.compare));
        }
        rows.append(item(localized(QStringLiteral("隔空投送所选 {0} 张"), {selected}),
                         QStringLiteral("antenna.radiowaves.left.and.right"), state.selected == 0, actions.airDrop));
        rows.append(item(localized(QStringLiteral("退出选择")), QStringLiteral("xmark"), false, actions.clearSelection));
    } else {
        rows.append(item(localized(QStringLiteral("选择图片（拼图 / 对比）")), QStringLiteral("checkmark.circle"),
                         state.images == 0, actions.enterSelectMode));
        rows.append(item(localized(QStringLiteral("竖向拼成长图（{0} 张）"), {images}), QStringLiteral("rectangle.split.1x2"),
                         state.images < 2, actions.stitchVertical));
        rows.append(item(localized(QStringLiteral("横向并排拼图（{0} 张）"), {images}), QStringLiteral("rectangle.split.2x1"),
                         state.images < 2, actions.stitchHorizontal));
    }
    rows.append(PirkMenuRow::separator());
    appendSaveAndDiscard(rows, state, actions, true);
    return rows;
}

PirkMenuRows handleMenuRows(const ShelfMenuState& state, const ShelfMenuActions& actions)
{
    PirkMenuRows rows;
    appendUndoRows(rows, state, actions);
    rows.append(item(localized(QStringLiteral("复制全部图片（{0} 张）"), {QString::number(state.images)}),
                     QStringLiteral("doc.on.doc"), state.images == 0, actions.copyAll));
    appendSaveAndDiscard(rows, state, actions, false);
    return rows;
}

ShelfMenuState FilmShelfController::menuState()
{
    ShelfMenuState state;
    for (const FilmRecord& record : m_store->records()) {
        ++state.records;
        if (record.isImage()) {
            ++state.images;
        }
    }
    state.selected = int(m_selection->ids().size());
    state.selectMode = m_selection->isSelectMode();
    state.canUndo = m_store->canUndoDiscard();
    state.screenshotFolder = screenshotFolderURL(m_preferences).toLocalFile();
    return state;
}

ShelfMenuActions FilmShelfController::menuActions()
{
    const QPointer<FilmShelfController> self(this);
    auto call = [self](void (FilmShelfController::*method)()) -> std::function<void()> {
        return [self, method] {
            if (self) {
                (self.data()->*method)();
            }
        };
    };
    ShelfMenuActions actions;
    actions.undoDiscard = call(&FilmShelfController::undoDiscard);
    actions.saveAll = call(&FilmShelfController::saveAll);
    actions.discardAll = call(&FilmShelfController::discardAll);
    actions.copyAll = call(&FilmShelfController::copyAll);
    m_selection->addMenuActions(actions);
    return actions;
}

void FilmShelfController::closeManagementMenu()
{
    if (std::unique_ptr<PirkPopup> popup = std::move(m_managementPopup)) {
        // Its dismissal handler finds it no longer held and leaves the deletion to us; deleted
        // later because this may run from inside one of the popup's own rows.
        popup->dismiss();
        popup.release()->deleteLater();
    }
    m_managementOpen = false;
}

void FilmShelfController::openShelfMenu(PirkMenuRows rows, QPointF anchor)
{
    closeManagementMenu();
    m_managementOpen = true;
    m_window->clearShelfCursor();
    auto popup = std::make_unique<PirkPopup>(std::move(rows), !m_view->darkAppearance(), true, nullptr, std::nullopt,
                                             anchor);
    const QPointer<FilmShelfController> self(this);
    const QPointer<PirkPopup> weakPopup(popup.get());
    popup->onDismiss = [self, weakPopup] {
        if (!self) {
            return;
        }
        if (self->m_managementPopup.get() == weakPopup.data()) {
            // Deleted later: this runs inside the popup.
            self->m_managementPopup.release()->deleteLater();
        }
        self->m_managementOpen = false;
        if (self->m_pointerTick) {  // gone while the controller shuts down
            self->m_pointerTick->syncHover();
        }
    };
    m_managementPopup = std::move(popup);
    m_managementPopup->present();
}

void FilmShelfController::openManageMenu()
{
    ShelfActionButton* button = m_view->manageButton();
    const QRectF global(button->mapToGlobal(QPointF(0, 0)), QSizeF(button->size()));
    // The bottom middle of the button, in the y-up space.
    const QPointF anchor = platform::GlobalCoordinates::current().pointFromQt(QPointF(global.center().x(), global.bottom()));
    openShelfMenu(manageMenuRows(menuState(), menuActions()), anchor);
}

void FilmShelfController::openHandleMenu(QPointF anchor)
{
    // Counted first: the count may retire the handle's hint, which must not outlive the opening.
    m_handleHints->note(HandleHintUse::contextMenu);
    openShelfMenu(handleMenuRows(menuState(), menuActions()), anchor);
}

void FilmShelfController::saveAll()
{
    const QString folder = screenshotFolderURL(m_preferences).toLocalFile();
    FilmStore::SaveAllOutcome outcome;
    try {
        outcome = m_store->saveAll(folder);
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "saving everything failed:" << error.message();
        for (const FilmRecord& record : m_store->records()) {
            outcome.failed.append(record.id);
        }
    }
    reloadCards();
    reveal(3.0);
    const int saved = outcome.newlySaved + outcome.alreadySaved;
    if (!outcome.failed.isEmpty()) {
        AppFeedback::shared().play(FeedbackEvent::failure);
        showStatus(localized(QStringLiteral("已保存 {0} 项，{1} 项失败，仍在架上"),
                             {QString::number(saved), QString::number(outcome.failed.size())}),
                   2.6);
        return;
    }
    if (saved > 0) {
        AppFeedback::shared().play(FeedbackEvent::save);
    }
    showStatus(countedText(saved, textKey("已全部保存 · 1 项"), textKey("已全部保存 · {0} 项")), 2.6);
}

void FilmShelfController::copyAll()
{
    for (const QUuid& id : m_store->pendingImageIds()) {
        try {
            m_store->flushPendingImage(id);
        } catch (const PirkError& error) {
            qCWarning(lcShelf) << "an edited image could not be written before copying:" << error.message();
        }
    }
    static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
    // The X11 clipboard holds one item: every image goes as a file (file managers and editors
    // paste them all), and the oldest one's picture goes along for programs that paste images.
    QList<QUrl> files;
    QByteArray firstPicture;
    const QList<FilmRecord>& records = m_store->records();
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        if (!it->isImage()) {
            continue;
        }
        QFile file(QDir(m_store->folder()).filePath(it->posterFileName()));
        if (!file.open(QIODevice::ReadOnly) || file.peek(8) != kPngSignature) {
            qCInfo(lcShelf) << "copy all leaves out an image that cannot be read as PNG:" << file.fileName();
            continue;
        }
        try {
            files.append(QUrl::fromLocalFile(m_handOut->fileFor(it->id)));
        } catch (const PirkError& error) {
            qCWarning(lcShelf) << "copy all could not hand out an image:" << error.message();
            continue;
        }
        if (firstPicture.isEmpty()) {
            firstPicture = file.readAll();
        }
    }
    if (files.isEmpty()) {
        return;
    }
    QByteArray uriList;
    for (const QUrl& url : std::as_const(files)) {
        uriList += url.toEncoded() + "\r\n";
    }
    const platform::ClipboardItem contents{{QStringLiteral("text/uri-list"), uriList},
                                           {QStringLiteral("image/png"), firstPicture}};
    if (!platform::service<platform::Clipboard>().writeAll(contents)) {
        AppFeedback::shared().play(FeedbackEvent::failure);
        showStatus(localized(QStringLiteral("复制失败，请重试")), 2.6);
        return;
    }
    AppFeedback::shared().play(FeedbackEvent::copy);
    m_view->handle()->pulseAccent();
    showStatus(countedText(files.size(), textKey("已复制图片的文件"), textKey("已复制全部 {0} 张图片的文件 · 粘贴图像时只有第一张")),
               2.6);
}

} // namespace vq::shelf
