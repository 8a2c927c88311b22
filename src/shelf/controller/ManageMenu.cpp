// The manage menu, the handle's menu and the whole-shelf actions only they reach.
#include "shelf/controller/ManageMenu.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/SaveFolders.h"
#include "foundation/Weakly.h"
#include "platform/Clipboard.h"
#include "platform/GlobalCoordinates.h"
#include "platform/Services.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/DiscardUndo.h"
#include "shelf/controller/FilmShelfController.h"
#include "shelf/controller/HandOutCopies.h"
#include "shelf/controller/ShelfHandleHints.h"
#include "shelf/controller/ShelfPointerTick.h"
#include "shelf/controller/ShelfSelection.h"
#include "shelf/store/CountedText.h"
#include "shelf/store/FilmStore.h"
#include "shelf/views/FilmShelfView.h"
#include "shelf/views/ShelfActionButton.h"
#include "shelf/views/ShelfHandle.h"
#include "shelf/views/ShelfWindow.h"
#include "skin/menu/MenuRowButton.h"
#include "skin/menu/PirkPopup.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace vq::shelf {

ManageMenu::ManageMenu(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window,
                       HandOutCopies& handOut, platform::Preferences& preferences)
    : m_shelf(shelf), m_store(store), m_view(view), m_window(window), m_handOut(handOut), m_preferences(preferences)
{
}

ManageMenu::~ManageMenu() = default;

// A fresh snapshot for each opening: the counts, the selection and the screenshot folder are read
// anew, so the rows built from it match the shelf at that moment.
ShelfMenuState ManageMenu::state()
{
    ShelfMenuState state;
    for (const FilmRecord& record : m_store.records()) {
        ++state.records;
        if (record.isImage()) {
            ++state.images;
        }
    }
    state.selected = int(m_shelf.selection().ids().size());
    state.selectMode = m_shelf.selection().isSelectMode();
    state.canUndo = m_store.canUndoDiscard();
    state.screenshotFolder = foundation::screenshotFolderURL(m_preferences).toLocalFile();
    return state;
}

// Each action gets the controller as its argument and looks up the menu, or the discard and undo
// part, when it runs. None of the actions set here captures this object.
ShelfMenuActions ManageMenu::actions()
{
    ShelfMenuActions actions;
    actions.undoDiscard =
        foundation::weakly(m_shelf, [](FilmShelfController& shelf) { shelf.discardUndo().undoDiscard(); });
    actions.saveAll = foundation::weakly(m_shelf, [](FilmShelfController& shelf) { shelf.manageMenu().saveAll(); });
    actions.discardAll =
        foundation::weakly(m_shelf, [](FilmShelfController& shelf) { shelf.discardUndo().discardAll(); });
    actions.copyAll = foundation::weakly(m_shelf, [](FilmShelfController& shelf) { shelf.manageMenu().copyAll(); });
    // The selection fills in its own entries of the same struct, so it must run before the struct
    // is returned.
    m_shelf.selection().addMenuActions(actions);
    return actions;
}

void ManageMenu::close()
{
    // Moving the pointer out empties m_popup before dismiss() runs, which is how the handler can
    // tell this case from a dismissal by the user. With no popup held, close() only clears m_open.
    if (std::unique_ptr<skin::PirkPopup> popup = std::move(m_popup)) {
        // Its dismissal handler finds it no longer held and leaves the deletion to us; deleted
        // later because this may run from inside one of the popup's own rows.
        popup->dismiss();
        popup.release()->deleteLater();
    }
    m_open = false;
}

// Shared by both menus. The popup is created, connected, stored and only then presented; from
// there on either close() or the dismissed handler gives it up, whichever comes first.
void ManageMenu::open(skin::PirkMenuRows rows, QPointF anchor)
{
    // Must come before m_open is set, because close() clears that flag; it also keeps two menus
    // from being open together.
    close();
    m_open = true;
    m_window.clearShelfCursor();
    auto popup = std::make_unique<skin::PirkPopup>(std::move(rows), !m_view.darkAppearance(), true, nullptr,
                                                   std::nullopt, anchor);
    // Lets the handler ask whether the popup that was dismissed is still the held one. After
    // close() has moved it out, m_popup is null, the comparison fails and the popup is not
    // released a second time.
    const QPointer<skin::PirkPopup> weakPopup(popup.get());
    QObject::connect(popup.get(), &skin::PirkPopup::dismissed, popup.get(),
                     foundation::weakly(m_shelf, [weakPopup](FilmShelfController& shelf) {
                         ManageMenu& menu = shelf.manageMenu();
                         if (menu.m_popup.get() == weakPopup.data()) {
                             // Deleted later: this runs inside the popup.
                             menu.m_popup.release()->deleteLater();
                         }
                         menu.m_open = false;
                         shelf.syncHover(); // nothing while the controller shuts down
                     }));
    // Stored before it is shown, so a dismissal fired from inside present() would already find the
    // popup held and could release it.
    m_popup = std::move(popup);
    m_popup->present();
}

void ManageMenu::openManage()
{
    ShelfActionButton* button = m_view.manageButton();
    // Built from the button's global top left corner and its size. For a button at (100, 50) of 30
    // by 20 the Qt point is (115, 70), which is then converted to the y-up space.
    const QRectF global(button->mapToGlobal(QPointF(0, 0)), QSizeF(button->size()));
    // The bottom middle of the button, in the y-up space.
    const QPointF anchor =
        platform::GlobalCoordinates::current().pointFromQt(QPointF(global.center().x(), global.bottom()));
    open(manageMenuRows(state(), actions()), anchor);
}

void ManageMenu::openHandle(QPointF anchor)
{
    // Counted first: the count may retire the handle's hint, which must not outlive the opening.
    m_shelf.handleHints().note(HandleHintUse::contextMenu);
    open(handleMenuRows(state(), actions()), anchor);
}

// Saves every record and reports the result in one status message. Cards are reloaded and the
// shelf revealed before the message, whether or not the save succeeded.
void ManageMenu::saveAll()
{
    const QString folder = foundation::screenshotFolderURL(m_preferences).toLocalFile();
    FilmStore::SaveAllOutcome outcome;
    try {
        outcome = m_store.saveAll(folder);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "saving everything failed:" << error.message();
        // A throw leaves outcome as it was built, since the assignment never took place. Listing
        // every record as failed sends this case through the same failure message as single
        // failures.
        for (const FilmRecord& record : m_store.records()) {
            outcome.failed.append(record.id);
        }
    }
    m_shelf.reloadCards();
    m_shelf.reveal(3.0);
    // Files that were already saved count as well: 2 new and 3 earlier ones are reported as 5.
    const int saved = outcome.newlySaved + outcome.alreadySaved;
    // One failure is enough for the failure sound and the combined text: with 4 saved and 1
    // failed, both numbers appear and the success sound is left out.
    if (!outcome.failed.isEmpty()) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        m_shelf.showStatus(foundation::localized(QStringLiteral("已保存 {0} 项，{1} 项失败，仍在架上"),
                                                 {QString::number(saved), QString::number(outcome.failed.size())}),
                           2.6);
        return;
    }
    // An empty shelf gets here with 0 saved and no failures: no sound is played, but the status is
    // still shown.
    if (saved > 0) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::save);
    }
    m_shelf.showStatus(
        countedText(saved, foundation::textKey("已全部保存 · 1 项"), foundation::textKey("已全部保存 · {0} 项")), 2.6);
}

void ManageMenu::copyAll()
{
    // The loop further down reads the image files from disk, so edits still pending must be
    // written first. A failed write is logged and does not stop the remaining images.
    for (const QUuid& id : m_store.pendingImageIds()) {
        try {
            m_store.flushPendingImage(id);
        } catch (const foundation::PirkError& error) {
            qCWarning(lcShelf) << "an edited image could not be written before copying:" << error.message();
        }
    }
    static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
    // The X11 clipboard holds one item: every image goes as a file (file managers and editors
    // paste them all), and the oldest one's picture goes along for programs that paste images.
    QList<QUrl> files;
    QByteArray firstPicture;
    const QList<FilmRecord>& records = m_store.records();
    // Walks the records backwards so that the oldest image comes first in the list and supplies
    // the picture.
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        if (!it->isImage()) {
            continue;
        }
        QFile file(QDir(m_store.folder()).filePath(it->posterFileName()));
        // peek() leaves the read position at the start, so the later readAll() still returns the
        // whole file, signature included. A file shorter than eight bytes fails the comparison and
        // is left out.
        if (!file.open(QIODevice::ReadOnly) || file.peek(8) != kPngSignature) {
            qCInfo(lcShelf) << "copy all leaves out an image that cannot be read as PNG:" << file.fileName();
            continue;
        }
        try {
            files.append(QUrl::fromLocalFile(m_handOut.fileFor(it->id)));
        } catch (const foundation::PirkError& error) {
            qCWarning(lcShelf) << "copy all could not hand out an image:" << error.message();
            continue;
        }
        // Reached only after the image's file was handed out, so the picture belongs to the first
        // entry of the list. Later images skip the read.
        if (firstPicture.isEmpty()) {
            firstPicture = file.readAll();
        }
    }
    // With no usable image the clipboard keeps its contents, and neither a sound nor a status
    // follows.
    if (files.isEmpty()) {
        return;
    }
    QByteArray uriList;
    for (const QUrl& url : std::as_const(files)) {
        // The text/uri-list format ends each line with CR LF and needs encoded URLs, so a space in
        // a path becomes %20.
        uriList += url.toEncoded() + "\r\n";
    }
    const platform::ClipboardItem contents{{QStringLiteral("text/uri-list"), uriList},
                                           {QStringLiteral("image/png"), firstPicture}};
    // The copy sound, the handle's pulse and the count all wait for a successful write.
    if (!platform::service<platform::Clipboard>().writeAll(contents)) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        m_shelf.showStatus(foundation::localized(QStringLiteral("复制失败，请重试")), 2.6);
        return;
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    m_view.handle()->pulseAccent();
    m_shelf.showStatus(countedText(files.size(), foundation::textKey("已复制图片的文件"),
                                   foundation::textKey("已复制全部 {0} 张图片的文件 · 粘贴图像时只有第一张")),
                       2.6);
}

} // namespace vq::shelf
