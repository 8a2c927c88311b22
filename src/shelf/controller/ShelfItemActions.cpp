// Opening, copying, saving and revealing one item.
#include "shelf/controller/ShelfItemActions.h"

#include "shelf/controller/FilmShelfController.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/Pasteboard.h"
#include "foundation/PirkError.h"
#include "foundation/SaveFolders.h"
#include "foundation/Weakly.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/HandOutCopies.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/PosterFile.h"
#include "shelf/controller/ShelfPresentation.h"
#include "shelf/controller/ShelfThumbnails.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace vq::shelf {
namespace {

// Acts on one shelf record at a time, found by its id in the store. Opening an image gathers what
// the store can give at once, collapses the shelf and then signals an edit or a recall with it;
// other kinds go to the desktop's own opener. Copying has two paths: an image's PNG bytes are
// written straight away, while other items wait for the hand-out copy and finish in a callback,
// and both end in announceCopy. Results come back to the user as a sound and a short status text
// on the shelf.
constexpr double kStatusSeconds = 2.6;
// The length is given because the bytes are compared as raw data; copyRecord checks the start of
// the poster file against them.
const QByteArray kPNGSignature("\x89PNG\r\n\x1a\n", 8);

void play(foundation::FeedbackEvent event)
{
    foundation::AppFeedback::shared().play(event);
}

bool isFolder(const FilmRecord& record)
{
    return record.mediaKind == QStringLiteral("folder");
}

} // namespace

ShelfItemActions::ShelfItemActions(FilmShelfController& shelf, FilmStore& store, ShelfThumbnails& thumbnails,
                                   HandOutCopies& handOut, platform::Preferences& preferences)
    : m_shelf(shelf), m_store(store), m_thumbnails(thumbnails), m_handOut(handOut), m_preferences(preferences)
{
}

// Turns a PirkError into an empty result and a log line, so openRecord and revealRecordInFinder
// can test for a file instead of catching. Other exception types pass through.
std::optional<QString> ShelfItemActions::exportFilm(const QUuid& id)
{
    try {
        return m_handOut.fileFor(id);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "no file to hand out:" << error.message();
        return std::nullopt;
    }
}

void ShelfItemActions::openRecord(const QUuid& id, bool edit, std::optional<QRectF> anchor)
{
    const FilmRecord* found = m_store.record(id);
    if (!found) {
        return;
    }
    // A copy of the record, so the calls into the shelf and store below do not depend on the
    // store's pointer staying valid.
    const FilmRecord record = *found;
    if (!record.isImage()) {
        m_shelf.endGestures();
        const auto file = exportFilm(id);
        // The empty result is tested first, so the path is not dereferenced when the export
        // failed; both failures end in the same message.
        if (!file || !platform::service<platform::Workspace>().openUrl(QUrl::fromLocalFile(*file))) {
            m_shelf.showStatus(foundation::localized(record.isVideo()
                                                         ? QStringLiteral("无法打开视频，请尝试拖出文件")
                                                         : QStringLiteral("无法打开该项目，原文件可能已移动")),
                               kStatusSeconds);
            play(foundation::FeedbackEvent::failure);
        }
        return;
    }
    ShelfOpening opening;
    // An edit not yet written is taken from the store as an image, because the poster file does
    // not hold it yet. In that case path, size and reduced stay unset.
    if (m_store.hasPendingImage(id)) {
        opening.image = m_store.loadImage(id);
    } else {
        // Only the header is read here: the whole file is decoded off the main thread while the
        // window already shows the card's picture.
        opening.path = m_store.filePath(record.posterFileName());
        opening.size = readPosterSize(opening.path);
        // The card's picture stands in for the full image, so it is passed on only when the header
        // gave a valid size and the plan does not crop the top.
        if (opening.size.isValid() && !posterThumbnailPlan(record).cropTop) {
            opening.reduced = m_thumbnails.cachedOrLoad(record);
        }
    }
    // Refused when there is neither a decoded image nor a valid size. A file with a good header
    // but broken pixel data gets past this point; openedImageUnreadable reports that later
    // failure.
    if (!opening.decoded() && !opening.size.isValid()) {
        // The file went or no longer decodes: said so, and the shelf stays as it is.
        qCWarning(lcShelf) << "the image of" << id << "cannot be read; not opened";
        m_shelf.showStatus(foundation::localized(QStringLiteral("无法打开图片，文件可能已移动或损坏")), kStatusSeconds);
        play(foundation::FeedbackEvent::failure);
        return;
    }
    // The caller's anchor wins over the card's frame. The frame is read before the shelf collapses
    // below, while the card is still where the user saw it.
    m_lastRecallAnchor = anchor ? anchor : m_shelf.cardScreenFrame(id);
    m_shelf.setSelectedID(id);
    m_shelf.endGestures();
    m_shelf.setRevealState(ShelfRevealState::collapsed(false));
    m_shelf.presentation().applyPresentation(true);
    // The signal comes last, so a directly connected slot finds the selection made and the shelf
    // already collapsed.
    if (edit) {
        Q_EMIT m_shelf.editRequested(id, opening);
    } else {
        Q_EMIT m_shelf.recallRequested(id, opening);
    }
}

// The late counterpart of the check in openRecord. By now the shelf has been collapsed, so it is
// brought out again before the message is set.
void ShelfItemActions::openedImageUnreadable(const QUuid& id)
{
    qCWarning(lcShelf) << "the image of" << id << "did not decode; the editor closed";
    // Shown where the card is, so the message is seen.
    m_shelf.reveal(kStatusSeconds);
    m_shelf.showStatus(foundation::localized(QStringLiteral("无法打开图片，文件可能已移动或损坏")), kStatusSeconds);
    play(foundation::FeedbackEvent::failure);
}

void ShelfItemActions::copyRecord(const QUuid& id)
{
    try {
        // Written out first because the image path below reads the poster from disk. If the write
        // fails, the copy goes on with what the file holds.
        m_store.flushPendingImage(id);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "copying without the unwritten edit:" << error.message();
    }
    const FilmRecord* found = m_store.record(id);
    if (!found) {
        return;
    }
    const FilmRecord record = *found;
    // Shared by both paths and captured by value in the callback below, which can run after this
    // method has returned.
    const auto fail = [this](const QString& why) {
        qCWarning(lcShelf) << "copy failed:" << why;
        m_shelf.showStatus(foundation::localized(QStringLiteral("复制失败，请重试")), kStatusSeconds);
        play(foundation::FeedbackEvent::failure);
    };
    if (record.isImage()) {
        QFile poster(m_store.filePath(record.posterFileName()));
        if (!poster.open(QIODevice::ReadOnly)) {
            return fail(poster.errorString());
        }
        const QByteArray png = poster.readAll();
        // Only a real PNG goes on the clipboard under the PNG type.
        if (!png.startsWith(kPNGSignature)) {
            return fail(QStringLiteral("the poster is not a PNG file"));
        }
        try {
            // The image argument is left empty: the bytes just read are handed over, and nothing
            // is decoded here.
            foundation::copyPNGToPasteboard(QImage(), png);
        } catch (const foundation::PirkError& error) {
            return fail(error.message());
        }
    } else {
        // The copy handed out may be large: made off the main thread, announced once on the
        // clipboard.
        // The actions live as long as the shelf that owns them.
        m_handOut.request(
            id,
            foundation::weakly(
                m_shelf,
                [this, id, fail](FilmShelfController& shelf, std::optional<QString> file, const QString& error) {
                    if (!file) {
                        qCWarning(lcShelf) << "no file to hand out:" << error;
                        // The size refusal is recognised by comparing its text, and is shown as it
                        // is because trying again would not help. It must therefore be the very
                        // string tooLargeText gives; other errors become the general retry
                        // message.
                        shelf.showStatus(error == HandOutCopies::tooLargeText()
                                             ? error
                                             : foundation::localized(QStringLiteral("复制失败，请重试")),
                                         kStatusSeconds);
                        play(foundation::FeedbackEvent::failure);
                        return;
                    }
                    const QByteArray uriList = QUrl::fromLocalFile(*file).toEncoded() + "\r\n";
                    if (!platform::service<platform::Clipboard>().write(QStringLiteral("text/uri-list"), uriList)) {
                        return fail(QStringLiteral("the clipboard refused the write"));
                    }
                    // Looked up again because the record may have been removed while the copy was
                    // made. The clipboard keeps the file then, but no card is focused and nothing
                    // is announced.
                    if (const FilmRecord* still = m_store.record(id)) {
                        announceCopy(*still);
                    }
                }));
        return;
    }
    announceCopy(record);
}

// Expects the clipboard write to have succeeded already; it does the focus, the wording and the
// sound.
void ShelfItemActions::announceCopy(const FilmRecord& record)
{
    const QUuid id = record.id;
    m_shelf.focusCard(id);
    QString text;
    if (record.isImage()) {
        ShelfRevealState state = m_shelf.revealState();
        state.revealed = true;
        state.enterSince.reset();
        state.leaveSince.reset();
        state.awaitingPointerExit = false;
        // Extends the hold and does not shorten it. At uptime 100.0, a hold until 100.2 becomes
        // 100.9, while one until 102.5 stays.
        state.holdUntil = std::max(state.holdUntil, platform::service<platform::Clock>().uptime() + 0.9);
        m_shelf.setRevealState(state);
        text = QStringLiteral("已复制 · Ctrl+V 粘贴");
    } else if (isFolder(record)) {
        text = QStringLiteral("已复制文件夹 · Ctrl+V 粘贴");
    } else if (record.isFileOrFolder()) {
        text = QStringLiteral("已复制文件 · Ctrl+V 粘贴");
    } else if (record.imported.value_or(false)) {
        text = QStringLiteral("已复制视频文件 · Ctrl+V 粘贴");
    } else {
        text = QStringLiteral("已复制录屏文件 · Ctrl+V 粘贴");
    }
    m_shelf.showStatus(foundation::localized(text), kStatusSeconds);
    play(foundation::FeedbackEvent::copy);
}

// Nothing is caught here: if the store throws while saving, the error goes to the caller before
// the selection, cards, sound or status change. On success the saved path is returned.
QString ShelfItemActions::saveToDefaultFolder(const QUuid& id)
{
    const QString folder = foundation::screenshotFolderURL(m_preferences).toLocalFile();
    const QString saved = m_store.save(id, folder);
    m_shelf.setSelectedID(id);
    m_shelf.reloadCards();
    play(foundation::FeedbackEvent::save);
    const QString name =
        foundation::saveFolderDisplayName(m_preferences, &foundation::screenshotFolderURL,
                                          QStringLiteral("Screenshots"), QStringLiteral("Vorquell/截图"));
    m_shelf.showStatus(foundation::localized(QStringLiteral("已保存到「{0}」"), {name}), kStatusSeconds);
    return saved;
}

void ShelfItemActions::revealRecordInFinder(const QUuid& id)
{
    const FilmRecord* found = m_store.record(id);
    if (!found) {
        return;
    }
    const FilmRecord record = *found;
    m_shelf.endGestures();
    auto& workspace = platform::service<platform::Workspace>();
    // A source that moved away is not replaced by an older saved copy.
    const std::optional<QString> path = record.externalSourcePath ? record.externalSourcePath : record.savedFilePath;
    // The source path is chosen whenever it is set, even if its file is gone. With a missing
    // source /a/x.mp4 and a saved /b/x.mp4, the check fails on the first and the exported file is
    // revealed, not the saved one.
    if (path && QFileInfo::exists(*path)) {
        workspace.reveal(*path);
        return;
    }
    if (const auto file = exportFilm(id)) {
        workspace.reveal(*file);
    }
}

// Takes the record itself rather than an id, so the wording needs no lookup in the store after the
// drag.
void ShelfItemActions::dragFinished(const FilmRecord& record, Qt::DropActions operation)
{
    // A bit test, since the actions are flags: a cancelled drag, which is zero, or a plain move
    // ends here without sound or message.
    if (!(operation & Qt::CopyAction)) {
        return;
    }
    play(foundation::FeedbackEvent::copy);
    QString text;
    if (isFolder(record)) {
        text = QStringLiteral("已拖出文件夹");
    } else if (record.isFileOrFolder()) {
        text = QStringLiteral("已拖出文件");
    } else if (record.isVideo()) {
        text = record.imported.value_or(false) ? QStringLiteral("已拖出视频") : QStringLiteral("已拖出录屏");
    } else {
        text = QStringLiteral("已拖出图片");
    }
    m_shelf.showStatus(foundation::localized(text), kStatusSeconds);
}

} // namespace vq::shelf
