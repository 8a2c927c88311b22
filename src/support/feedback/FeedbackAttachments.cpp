/*
 * Collects screenshots from files, raw bytes, decoded images or a pasteboard into one list limited
 * by count and total size. Each addition first asks for a byte budget, then has the image encoded
 * to fit it, and finally goes through insert, which rejects duplicates. Every outcome updates a
 * shared notice, calls the changed callback and plays a feedback event, in that order, so a
 * listener that reads the status text in the callback sees the new state.
 */
#include "support/feedback/FeedbackAttachments.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"
#include "support/feedback/FeedbackReport.h"

#include <QMimeData>
#include <QUrl>

namespace vq::support {

namespace {

void play(foundation::FeedbackEvent event)
{
    foundation::AppFeedback::shared().play(event);
}

// Drops URLs that don't point to local files, so an image dragged as a web link yields no path
// here.
QStringList localFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

} // namespace

QString feedbackAttachmentErrorText(BugFeedbackAttachmentError error)
{
    switch (error) {
    case BugFeedbackAttachmentError::tooMany:
        return foundation::localized("最多只能附带 {0} 张截图", {kFeedbackMaximumAttachments});
    case BugFeedbackAttachmentError::totalTooLarge:
        return foundation::localized("图片总大小不能超过 {0} KB", {int(kFeedbackAttachmentBudget / 1024)});
    case BugFeedbackAttachmentError::duplicate:
        return foundation::localized("该截图已添加");
    case BugFeedbackAttachmentError::unreadable:
        return foundation::localized("无法读取该图片（支持 PNG / JPG / HEIC / WebP）");
    case BugFeedbackAttachmentError::imageTooLarge:
    case BugFeedbackAttachmentError::cannotCompress:
        return foundation::localized("单张图片过大，无法压缩至 300 KB 以内");
    }
    // Reached only by a value outside the enumeration, since the switch covers its cases without a
    // default.
    return {};
}

FeedbackPasteboard FeedbackPasteboard::fromMimeData(const QMimeData& mime)
{
    FeedbackPasteboard board;
    board.files = localFiles(mime.urls());
    board.png = mime.data(QStringLiteral("image/png"));
    board.tiff = mime.data(QStringLiteral("image/tiff"));
    board.text = mime.text();
    return board;
}

FeedbackPasteboard FeedbackPasteboard::fromClipboard()
{
    const platform::Clipboard& clipboard = platform::service<platform::Clipboard>();
    FeedbackPasteboard board;
    if (const auto uris = clipboard.read(QStringLiteral("text/uri-list"))) {
        QList<QUrl> urls;
        // Splitting at the line feed leaves a carriage return on lines that end in CRLF; trimming
        // removes it. Lines starting with # are comments in this format.
        for (const QByteArray& line : uris->split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (!trimmed.isEmpty() && !trimmed.startsWith('#')) {
                urls << QUrl::fromEncoded(trimmed);
            }
        }
        board.files = localFiles(urls);
    }
    board.png = clipboard.read(QStringLiteral("image/png")).value_or(QByteArray());
    board.tiff = clipboard.read(QStringLiteral("image/tiff")).value_or(QByteArray());
    // The type that names its charset is preferred; plain text is the fallback and is decoded as
    // UTF-8 too.
    if (const auto text = clipboard.read(QStringLiteral("text/plain;charset=utf-8"))) {
        board.text = QString::fromUtf8(*text);
    } else if (const auto plain = clipboard.read(QStringLiteral("text/plain"))) {
        board.text = QString::fromUtf8(*plain);
    }
    return board;
}

QStringList FeedbackPasteboard::imageFiles() const
{
    QStringList images;
    for (const QString& file : files) {
        if (isFeedbackImageFile(file)) {
            images << file;
        }
    }
    return images;
}

// Ignores text, so this can be true while a quiet attachFrom still declines because text is
// present.
bool FeedbackPasteboard::hasFeedbackImage() const
{
    return !imageFiles().isEmpty() || !png.isEmpty() || !tiff.isEmpty();
}

qint64 FeedbackAttachments::totalBytes() const
{
    qint64 total = 0;
    for (const BugFeedbackAttachment& item : m_items) {
        total += item.data.size();
    }
    return total;
}

QString FeedbackAttachments::statusText() const
{
    // A notice hides the count until a successful addition or removal clears it.
    if (m_notice) {
        return m_notice->text;
    }
    if (!m_items.isEmpty()) {
        return foundation::localized(
            "{0}/{1} · 共 {2} KB", {int(m_items.size()), kFeedbackMaximumAttachments, feedbackKilobytes(totalBytes())});
    }
    return foundation::localized("最多 {0} 张 · 自动压缩并清除位置信息", {kFeedbackMaximumAttachments});
}

// Returns the largest size the next image may have, or shows the reason and returns nothing. With
// 120 KB left and a higher limit per image, the result is 120 KB; a remainder below
// kFeedbackLeastRoom counts as full.
std::optional<qint64> FeedbackAttachments::roomForAnother()
{
    if (m_items.size() >= kFeedbackMaximumAttachments) {
        showError(BugFeedbackAttachmentError::tooMany);
        return std::nullopt;
    }
    const qint64 remaining = kFeedbackAttachmentBudget - totalBytes();
    if (remaining < kFeedbackLeastRoom) {
        showError(BugFeedbackAttachmentError::totalTooLarge);
        return std::nullopt;
    }
    return std::min(remaining, kFeedbackImageBudget);
}

bool FeedbackAttachments::added(const BugFeedbackAttachment::Result& result)
{
    if (const auto* error = std::get_if<BugFeedbackAttachmentError>(&result)) {
        showError(*error);
        return false;
    }
    return insert(std::get<BugFeedbackAttachment>(result));
}

// Returns how many files were really added. A duplicate or unreadable file doesn't stop the loop:
// if the second of three fails and the others fit, the result is 2, and the third's success clears
// the second's notice.
int FeedbackAttachments::addFiles(const QStringList& paths)
{
    int count = 0;
    for (const QString& path : paths) {
        const auto budget = roomForAnother();
        if (!budget) {
            break; // the count or the total ends the addition; the rest are dropped
        }
        count += added(BugFeedbackAttachment::fromFile(path, *budget, decoder)) ? 1 : 0;
    }
    return count;
}

bool FeedbackAttachments::addData(const QByteArray& bytes)
{
    const auto budget = roomForAnother();
    return budget && added(BugFeedbackAttachment::fromData(bytes, *budget, decoder));
}

bool FeedbackAttachments::addImage(const QImage& image)
{
    const auto budget = roomForAnother();
    return budget && added(BugFeedbackAttachment::encode(image, *budget));
}

// The last gate for every source. Duplicates are found by digest, not by id, and the total is
// checked again with the actual encoded size before the list grows.
bool FeedbackAttachments::insert(BugFeedbackAttachment attachment)
{
    for (const BugFeedbackAttachment& item : m_items) {
        if (item.digest == attachment.digest) {
            m_notice = FeedbackAttachNotice{feedbackAttachmentErrorText(BugFeedbackAttachmentError::duplicate), false};
            tell();
            play(foundation::FeedbackEvent::tap);
            return false;
        }
    }
    if (totalBytes() + attachment.data.size() > kFeedbackAttachmentBudget) {
        showError(BugFeedbackAttachmentError::totalTooLarge);
        return false;
    }
    m_items.append(std::move(attachment));
    // Cleared before tell(), otherwise the listener would still read the old notice instead of the
    // new count.
    m_notice.reset();
    tell();
    play(foundation::FeedbackEvent::commit);
    return true;
}

// An unknown id changes nothing: the notice stays and no callback or sound follows.
void FeedbackAttachments::remove(const QUuid& id)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item.id == id; });
    if (found == m_items.end()) {
        return;
    }
    m_items.erase(found);
    m_notice.reset();
    tell();
    play(foundation::FeedbackEvent::discard);
}

// True means the pasteboard was taken as images, even if each of them was then refused; false
// leaves the caller free to paste text. Image files win over text, and in quiet mode text wins
// over raw image data. Only a call that isn't quiet reports that no image was found.
bool FeedbackAttachments::attachFrom(const FeedbackPasteboard& pasteboard, bool quiet)
{
    const QStringList files = pasteboard.imageFiles();
    if (!files.isEmpty()) {
        addFiles(files);
        return true;
    }
    if (quiet && !pasteboard.text.trimmed().isEmpty()) {
        return false; // the text is pasted as text
    }
    if (!pasteboard.png.isEmpty() || !pasteboard.tiff.isEmpty()) {
        // Only one of the two is added, PNG first, since both usually hold the same picture.
        addData(!pasteboard.png.isEmpty() ? pasteboard.png : pasteboard.tiff);
        return true;
    }
    if (!quiet) {
        showNotice(foundation::localized("剪贴板中没有图片"), true);
    }
    return false;
}

void FeedbackAttachments::showError(BugFeedbackAttachmentError error)
{
    // A duplicate is a mild notice rather than an error, so it gets the tap event instead of the
    // failure one.
    showNotice(feedbackAttachmentErrorText(error), error != BugFeedbackAttachmentError::duplicate);
}

void FeedbackAttachments::showNotice(const QString& text, bool error)
{
    m_notice = FeedbackAttachNotice{text, error};
    tell();
    play(error ? foundation::FeedbackEvent::failure : foundation::FeedbackEvent::tap);
}

void FeedbackAttachments::tell()
{
    // The callback is optional; calling an empty std::function would throw.
    if (changed) {
        changed();
    }
}

} // namespace vq::support
