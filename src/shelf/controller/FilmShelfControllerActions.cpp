// Opening, copying, saving and revealing one item.
#include "shelf/controller/FilmShelfController.h"


#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/Pasteboard.h"
#include "foundation/PirkError.h"
#include "foundation/SaveFolders.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/HandOutCopies.h"
#include "shelf/store/FilmStore.h"
#include "shelf/store/PosterFile.h"
#include "shelf/controller/ShelfThumbnails.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace vq::shelf {
namespace {

// Carries out the actions on a single film. Most start from an id and look the record up in the
// store, and an id that is no longer there ends them quietly. Images are worked on through their
// poster file or a pending edit, while other kinds go through a file handed out by m_handOut. The
// outcome is then told on the status line with a matching sound, after the selection and reveal
// state have been updated where the action needs it.
constexpr double kStatusSeconds = 2.6;
// The length is given so that the comparison in copyRecord covers exactly these eight bytes.
const QByteArray kPNGSignature("\x89PNG\r\n\x1a\n", 8);

void play(FeedbackEvent event)
{
    AppFeedback::shared().play(event);
}

bool isFolder(const FilmRecord& record)
{
    return record.mediaKind == QStringLiteral("folder");
}

} // namespace

// Turns the thrown error into an empty result that is only logged, so the caller decides whether
// the user hears of it: openRecord shows a message, revealRecordInFinder stays silent.
std::optional<QString> FilmShelfController::exportFilm(const QUuid& id)
{
    try {
        return m_handOut->fileFor(id);
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "no file to hand out:" << error.message();
        return std::nullopt;
    }
}

void FilmShelfController::openRecord(const QUuid& id, bool edit, std::optional<QRectF> anchor)
{
    const FilmRecord* found = m_store->record(id);
    if (!found) {
        return;
    }
    // Copied, so the steps below do not depend on the store's pointer staying valid.
    const FilmRecord record = *found;
    if (!record.isImage()) {
        // The press that led here must not go on holding the shelf as a running gesture.
        m_interactions.clear();
        const auto file = exportFilm(id);
        // Without a file openUrl is not tried; both failures end in the same message.
        if (!file || !platform::service<platform::Workspace>().openUrl(QUrl::fromLocalFile(*file))) {
            showStatus(localized(record.isVideo() ? QStringLiteral("无法打开视频，请尝试拖出文件")
                                                  : QStringLiteral("无法打开该项目，原文件可能已移动")),
                       kStatusSeconds);
            play(FeedbackEvent::failure);
        }
        return;
    }
    ShelfOpening opening;
    if (m_store->hasPendingImage(id)) {
        // An edit still waiting to be written is newer than the file, so the image itself is
        // handed over instead of a path.
        opening.image = m_store->loadImage(id);
    } else {
        // Only the header is read here: the whole file is decoded off the main thread while the
        // window already shows the card's picture.
        opening.path = m_store->filePath(record.posterFileName());
        opening.size = readPosterSize(opening.path);
        // A thumbnail planned with its top cropped does not show the whole picture, so it is not
        // passed on as the reduced one.
        if (opening.size.isValid() && !posterThumbnailPlan(record).cropTop) {
            opening.reduced = m_thumbnails->cachedOrLoad(record);
        }
    }
    // One of the two is enough: a decoded image from the pending edit, or a valid size from the
    // file's header. This check comes before any state changes.
    if (!opening.decoded() && !opening.size.isValid()) {
        // The file went or no longer decodes: said so, and the shelf stays as it is.
        qCWarning(lcShelf) << "the image of" << id << "cannot be read; not opened";
        showStatus(localized(QStringLiteral("无法打开图片，文件可能已移动或损坏")), kStatusSeconds);
        play(FeedbackEvent::failure);
        return;
    }
    // Taken before the collapse below, while the card still has its place on the screen.
    m_lastRecallAnchor = anchor ? anchor : cardScreenFrame(id);
    m_selectedID = id;
    m_interactions.clear();
    m_revealState = ShelfRevealState::collapsed(false);
    applyPresentation(true);
    const auto& callback = edit ? onEdit : onRecall;
    if (callback) {
        callback(id, opening);
    }
}

// Follows an openRecord that went ahead on the header alone; the shelf has collapsed since, hence
// the reveal first.
void FilmShelfController::openedImageUnreadable(const QUuid& id)
{
    qCWarning(lcShelf) << "the image of" << id << "did not decode; the editor closed";
    // Shown where the card is, so the message is seen.
    reveal(kStatusSeconds);
    showStatus(localized(QStringLiteral("无法打开图片，文件可能已移动或损坏")), kStatusSeconds);
    play(FeedbackEvent::failure);
}

void FilmShelfController::copyRecord(const QUuid& id)
{
    try {
        // Brings the poster file up to date with the latest edit. If that fails, the copy goes on
        // with the file as it stands.
        m_store->flushPendingImage(id);
    } catch (const PirkError& error) {
        qCWarning(lcShelf) << "copying without the unwritten edit:" << error.message();
    }
    const FilmRecord* found = m_store->record(id);
    if (!found) {
        return;
    }
    const FilmRecord record = *found;
    const auto fail = [this](const QString& why) {
        qCWarning(lcShelf) << "copy failed:" << why;
        showStatus(localized(QStringLiteral("复制失败，请重试")), kStatusSeconds);
        play(FeedbackEvent::failure);
    };
    if (record.isImage()) {
        QFile poster(m_store->filePath(record.posterFileName()));
        if (!poster.open(QIODevice::ReadOnly)) {
            return fail(poster.errorString());
        }
        const QByteArray png = poster.readAll();
        // Only a real PNG goes on the clipboard under the PNG type.
        if (!png.startsWith(kPNGSignature)) {
            return fail(QStringLiteral("the poster is not a PNG file"));
        }
        try {
            copyPNGToPasteboard(QImage(), png);
        } catch (const PirkError& error) {
            return fail(error.message());
        }
    } else {
        // The copy handed out may be large: made off the main thread, announced once on the
        // clipboard.
        const QPointer<FilmShelfController> self(this);
        // The answer may come after the controller has gone. self is tested first because fail
        // uses the plain this pointer.
        m_handOut->request(id, [self, id, fail](std::optional<QString> file, const QString& error) {
            if (!self) {
                return;
            }
            if (!file) {
                qCWarning(lcShelf) << "no file to hand out:" << error;
                // The too-large text is already meant for the user and shown as it is; other
                // errors go to the log and get the general message.
                self->showStatus(error == HandOutCopies::tooLargeText() ? error : localized(QStringLiteral("复制失败，请重试")),
                                 kStatusSeconds);
                play(FeedbackEvent::failure);
                return;
            }
            const QByteArray uriList = QUrl::fromLocalFile(*file).toEncoded() + "\r\n";
            if (!platform::service<platform::Clipboard>().write(QStringLiteral("text/uri-list"), uriList)) {
                return fail(QStringLiteral("the clipboard refused the write"));
            }
            // Looked up again, since the record may have been removed while its copy was made; the
            // clipboard is then filled without an announcement.
            if (const FilmRecord* still = self->m_store->record(id)) {
                self->announceCopy(*still);
            }
        });
        // Keeps the announcement below from running before the request has answered.
        return;
    }
    announceCopy(record);
}

void FilmShelfController::announceCopy(const FilmRecord& record)
{
    const QUuid id = record.id;
    focusCard(id);
    QString text;
    if (record.isImage()) {
        m_revealState.revealed = true;
        m_revealState.enterSince.reset();
        m_revealState.leaveSince.reset();
        m_revealState.awaitingPointerExit = false;
        // Only ever lengthens the hold: at now 100.0 a hold until 100.4 becomes 100.9, while one
        // until 102.0 stays.
        m_revealState.holdUntil = std::max(m_revealState.holdUntil, now() + 0.9);
        text = QStringLiteral("已复制 · Ctrl+V 粘贴");
    } else if (isFolder(record)) {
        // Folders are tested before isFileOrFolder(), which would otherwise give them the file
        // text.
        text = QStringLiteral("已复制文件夹 · Ctrl+V 粘贴");
    } else if (record.isFileOrFolder()) {
        text = QStringLiteral("已复制文件 · Ctrl+V 粘贴");
    } else if (record.imported.value_or(false)) {
        text = QStringLiteral("已复制视频文件 · Ctrl+V 粘贴");
    } else {
        text = QStringLiteral("已复制录屏文件 · Ctrl+V 粘贴");
    }
    showStatus(localized(text), kStatusSeconds);
    play(FeedbackEvent::copy);
}

QString FilmShelfController::saveToDefaultFolder(const QUuid& id)
{
    const QString folder = screenshotFolderURL(m_preferences).toLocalFile();
    // Comes first, so an error thrown here reaches the caller with the selection unchanged and no
    // success announced.
    const QString saved = m_store->save(id, folder);
    // Set before the reload, which shows the focus on this card.
    m_selectedID = id;
    reloadCards();
    play(FeedbackEvent::save);
    const QString name = saveFolderDisplayName(m_preferences, &screenshotFolderURL, QStringLiteral("Screenshots"),
                                               QStringLiteral("Vorquell/截图"));
    showStatus(localized(QStringLiteral("已保存到「{0}」"), {name}), kStatusSeconds);
    return saved;
}

void FilmShelfController::revealRecordInFinder(const QUuid& id)
{
    const FilmRecord* found = m_store->record(id);
    if (!found) {
        return;
    }
    const FilmRecord record = *found;
    m_interactions.clear();
    auto& workspace = platform::service<platform::Workspace>();
    // A source that moved away is not replaced by an older saved copy.
    const std::optional<QString> path = record.externalSourcePath ? record.externalSourcePath : record.savedFilePath;
    // If the chosen path no longer exists, the handed-out file is shown instead.
    if (path && QFileInfo::exists(*path)) {
        workspace.reveal(*path);
        return;
    }
    if (const auto file = exportFilm(id)) {
        workspace.reveal(*file);
    }
}

void FilmShelfController::dragFinished(const FilmRecord& record, Qt::DropActions operation)
{
    // The result is a set of flags: a cancelled drag (no flags) or a plain move has no copy bit,
    // so nothing is announced.
    if (!(operation & Qt::CopyAction)) {
        return;
    }
    play(FeedbackEvent::copy);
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
    showStatus(localized(text), kStatusSeconds);
}

} // namespace vq::shelf
