// The PDF actions of the cards: an image becomes a PDF, a PDF's pages become images or files.
#include "shelf/controller/ShelfPdfActions.h"

#include "shelf/controller/FilmShelfController.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/SaveFolders.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "shelf/ShelfLog.h"
#include "shelf/controller/ShelfThumbnails.h"
#include "shelf/import/FilePoster.h"
#include "shelf/import/PdfPages.h"
#include "shelf/store/ReferenceDate.h"
#include "shelf/store/ShelfThumbnail.h"
#include "skin/toolbar/KeyGlyphs.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

namespace vq::shelf {

namespace {

// Page limit for hanging a PDF as images. The status text in convertPDFToImages spells out 10 and
// its branch tests for fewer than 11 pages, so the three must change together.
constexpr int kPagesHung = 10;
constexpr int kPageLongest = 2200;
constexpr int kPagesExported = 200;
constexpr int kExportLongest = 2400;

QString unreadablePDF()
{
    return foundation::localized(QStringLiteral("无法读取此 PDF（可能已加密或已损坏）"));
}

} // namespace

ShelfPdfActions::ShelfPdfActions(FilmShelfController& shelf, FilmStore& store, ShelfThumbnails& thumbnails,
                                 platform::Preferences& preferences)
    : m_shelf(shelf), m_store(store), m_thumbnails(thumbnails), m_preferences(preferences)
{
}

// Gives the sound and the status text of a failure. It does not log, so callers that caught an
// error write the log line themselves first.
void ShelfPdfActions::fail(const QString& text)
{
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
    m_shelf.showStatus(text, 2.6);
}

// Writes the PDF into the folder, imports that file into the store as a new record, then puts the
// folder's file on the clipboard and shows the new card. Returns the path of the file in the
// folder, or nothing after a failure that was already announced.
std::optional<QString> ShelfPdfActions::convertImageToPDF(const QUuid& id, std::optional<QString> destination)
{
    // A failed flush is only logged, and the conversion goes on with whatever image the store can
    // load. Only a null image ends it.
    try {
        m_store.flushPendingImage(id); // the PDF shows the edit even when its file is not written yet
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "an edit could not be written before the PDF:" << error.message();
    }
    const QImage image = m_store.loadImage(id);
    if (image.isNull()) {
        fail(foundation::localized(QStringLiteral("PDF 转换失败")));
        return std::nullopt;
    }
    // An empty string counts as a given destination; the screenshot folder is used only when the
    // optional holds nothing.
    const QString folder = destination.value_or(foundation::screenshotFolderURL(m_preferences).toLocalFile());
    try {
        const QString url = writeImagePDF(image, folder, QDateTime::currentDateTime());
        poster::Output poster;
        // The PDF is already written here, so a missing poster must not fail the conversion: a
        // blank white picture of the card's size stands in for it.
        if (const auto first = poster::pdfPoster(url)) {
            poster = *first;
        } else {
            poster.poster = QImage(poster::kCardWidth, poster::kCardHeight, QImage::Format_RGB32);
            poster.poster.fill(Qt::white);
            poster.width = poster::kCardWidth;
            poster.height = poster::kCardHeight;
            poster.creationDate = QDateTime::currentDateTime();
        }
        // Imports from the path just written, so this has to follow writeImagePDF. The clipboard
        // entry after it ends in CR LF because the text/uri-list format ends its lines that way.
        const QUuid newID = m_store.importFile(url, poster, false);
        // The file in the folder, not the store's copy.
        platform::service<platform::Clipboard>().write(QStringLiteral("text/uri-list"),
                                                       QUrl::fromLocalFile(url).toEncoded() + "\r\n");
        m_shelf.showHung(newID);
        m_shelf.reveal(3.6);
        m_shelf.greetArrival(newID);
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::save);
        m_shelf.showStatus(
            skin::withLinuxKeyNames(foundation::localized(QStringLiteral("已转为 PDF 并挂上架 · ⌘V 粘贴"))), 3.2);
        return url;
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "converting to PDF failed:" << error.message();
        fail(error.message());
        return std::nullopt;
    }
}

// Gives nothing both for an unknown id and for a record that is not a PDF; the two callers
// announce either case as an unreadable PDF.
std::optional<QString> ShelfPdfActions::pdfPayload(const QUuid& id)
{
    const FilmRecord* record = m_store.record(id);
    if (!record || !record->isPDF()) {
        return std::nullopt;
    }
    return m_store.payloadURL(id);
}

// Hangs pages one at a time from inside the rendering callback, so each page is in the store
// before the next one is drawn. The cards, the clipboard and the status text follow once rendering
// has ended.
ShelfPdfActions::PagesHung ShelfPdfActions::convertPDFToImages(const QUuid& id)
{
    const std::optional<QString> path = pdfPayload(id);
    if (!path) {
        fail(unreadablePDF());
        return {};
    }
    // Read once, so the spacing does not depend on how long a page takes to render: the first page
    // is dated start + 0.001 and the tenth start + 0.010.
    const double start = referenceDateNow();
    PagesHung result;
    QByteArray firstPNG;
    try {
        const RenderedPages pages = renderPDFPages(
            *path, kPagesHung,
            [&](int index, int, const QImage& image, const QByteArray& png) {
                // A thousandth of a second apart, so the pages keep their order by date.
                const QUuid newID = m_store.appendImage(image, true, png, start + (index + 1) * 0.001);
                // The thumbnail is made from the page image while it is still in memory and filed
                // under the new record's id.
                m_thumbnails.keep(newID, 0, makeShelfThumbnail(image));
                result.ids.append(newID);
                // Only the first page's PNG is kept, as it is the one put on the clipboard at the
                // end.
                if (index == 0) {
                    firstPNG = png;
                }
            },
            kPageLongest);
        result.hung = pages.rendered;
        result.total = pages.pageCount;
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "converting a PDF's pages failed:" << error.message();
        // Pages hung before the error are not taken back, yet the caller gets an empty result. A
        // count of zero therefore does not prove that the shelf is unchanged.
        if (!result.ids.isEmpty()) {
            m_shelf.reloadCards(); // the pages already hung stay
        }
        fail(error.message());
        return {};
    }
    // Leaves the clipboard as it was when no page was rendered.
    if (!firstPNG.isEmpty()) {
        platform::service<platform::Clipboard>().write(QStringLiteral("image/png"), firstPNG);
    }
    const std::optional<QUuid> first = result.ids.isEmpty() ? std::nullopt : std::optional<QUuid>(result.ids.first());
    m_shelf.showHung(first);
    m_shelf.reveal(3.8);
    m_shelf.greetArrival(first);
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::commit);
    // A PDF of exactly 10 pages is reported as hung in full; one of 11 gets the text that names
    // the total and points to the export.
    if (result.total < 11) {
        m_shelf.showStatus(
            skin::withLinuxKeyNames(
                result.hung == 1 ? foundation::localized(QStringLiteral("已将 PDF 1 页转为图片挂上架 · ⌘V 粘贴"))
                                 : foundation::localized(
                                     QStringLiteral("已将 PDF {0} 页转为图片挂上架 · ⌘V 粘贴第 1 页"), {result.hung})),
            3.4);
    } else {
        m_shelf.showStatus(
            foundation::localized(QStringLiteral("已挂入前 10 页（共 {0} 页，右键 PDF 可导出全部）"), {result.total}),
            4.0);
    }
    return result;
}

// Writes the pages as image files and hangs nothing on the shelf. Returns the folder that holds
// them, which is also what gets opened and named in the status text.
std::optional<QString> ShelfPdfActions::exportPDFPages(const QUuid& id, std::optional<QString> destination, bool open)
{
    const std::optional<QString> path = pdfPayload(id);
    if (!path) {
        fail(unreadablePDF());
        return std::nullopt;
    }
    // The record can be dereferenced without a check because pdfPayload returned a path, which it
    // does only after finding a record for this id. Keep the two lookups together, with no change
    // to the store between them.
    const QString name = m_store.record(id)->originalFileName.value_or(QString());
    const QString folder = destination.value_or(foundation::screenshotFolderURL(m_preferences).toLocalFile());
    ExportedPages exported;
    try {
        exported = exportPDFPageImages(*path, folder, name, kPagesExported, kExportLongest);
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "exporting a PDF's pages failed:" << error.message();
        fail(error.message());
        return std::nullopt;
    }
    // Reached only after a successful export, so a failure opens no folder.
    if (open) {
        platform::service<platform::Workspace>().openUrl(QUrl::fromLocalFile(exported.folder));
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::save);
    m_shelf.reveal(3.6);
    const QString shown = QFileInfo(exported.folder).fileName();
    // With 200 pages written out of 250 the text names both numbers; when the counts are equal it
    // says that all pages were exported.
    if (exported.written < exported.pageCount) {
        m_shelf.showStatus(foundation::localized(QStringLiteral("已导出前 {0} 页（共 {1} 页）至「{2}」"),
                                                 {exported.written, exported.pageCount, shown}),
                           3.8);
    } else {
        m_shelf.showStatus(
            exported.written == 1
                ? foundation::localized(QStringLiteral("已导出全部 1 页至「{0}」"), {shown})
                : foundation::localized(QStringLiteral("已导出全部 {0} 页至「{1}」"), {exported.written, shown}),
            3.4);
    }
    return exported.folder;
}

} // namespace vq::shelf
