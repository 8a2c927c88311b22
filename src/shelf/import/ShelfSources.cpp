/*
 * Chooses what to hang from a pasteboard that may offer the same thing in several forms: files
 * come first, then raw image bytes, then URLs and plain text. Strings become URLs through
 * urlFromText, with limits on size and scheme around it, and file URLs are normalised so that one
 * path has one spelling. sourceFromPasteboard gives one source or throws, and canHang is its
 * cheaper test beforehand. sourcesFromDrop goes item by item and falls back to
 * sourceFromPasteboard when no item yields anything. These three turn away the shelf's own drags
 * before looking at anything else.
 */
#include "shelf/import/ShelfSources.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"

#include <QDir>
#include <QSet>

namespace vq::shelf::loader {

namespace {

const QString kAlreadyOnShelf = QStringLiteral("这项内容已经在展示架上");
const QString kNothingToHang = QStringLiteral("剪贴板里没有可挂入的图片或文件");
const QString kPastedImageTooLarge = QStringLiteral("图片超过 32 MB，请直接从访达拖入文件挂上");
const QString kEmbeddedImageUnreadable = QStringLiteral("无法读取网页内嵌图片，请右键复制图片后重试");

// Callers rely on this not returning: they dereference an optional right after the branch that
// refuses an empty one.
[[noreturn]] void refuse(const QString& key)
{
    throw foundation::PirkError(foundation::localized(key));
}

// Compares exactly, so the scheme has to be in lower case already.
bool isAcceptedScheme(const QString& scheme)
{
    return scheme == u"https" || scheme == u"http" || scheme == u"file" || scheme == u"data";
}

// Text to URL: trimmed, then parsed as a browser would take it (unencoded characters such as
// the "<" of an inline SVG are accepted); without a scheme there is no URL.
std::optional<QUrl> urlFromText(const QString& trimmed)
{
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(trimmed, QUrl::TolerantMode);
    // Plain words and relative paths such as photos/a.png can parse as valid URLs, but they have
    // no scheme.
    if (!url.isValid() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

bool isFileURL(const QUrl& url);

// A pasteboard string read as a URL of an accepted scheme, measured before it is decoded.
std::optional<FoundURL> acceptedURL(const std::optional<QByteArray>& raw)
{
    // The limit leaves room for the largest image: 32,000,000 bytes become 42,666,668 base64
    // characters, and 253 bytes remain for the part in front of them.
    if (!raw || raw->size() > kMaxURLTextBytes) {
        return std::nullopt;
    }
    const QString trimmed = QString::fromUtf8(*raw).trimmed();
    const std::optional<QUrl> url = urlFromText(trimmed);
    if (!url) {
        return std::nullopt;
    }
    const QString scheme = url->scheme().toLower();
    if (!isAcceptedScheme(scheme)) {
        return std::nullopt;
    }
    if (scheme == u"file") {
        if (!isFileURL(*url)) {
            return std::nullopt;
        }
        // Only the URL is normalised; the text stays as it was found.
        return FoundURL{normalisedFileURL(*url), trimmed};
    }
    // Other data URLs, such as data:text/html, are not images. The test reads the text, which QUrl
    // may have re-encoded in its own copy.
    if (scheme == u"data" && !trimmed.startsWith(u"data:image/", Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    return FoundURL{*url, trimmed};
}

// A file URL naming a path on this machine: "file:" alone, relative paths and other hosts
// shares are not files the shelf can read.
bool isFileURL(const QUrl& url)
{
    if (!url.isValid() || !url.isLocalFile()) {
        return false;
    }
    const QString host = url.host();
    return (host.isEmpty() || host.compare(u"localhost", Qt::CaseInsensitive) == 0) && url.path().startsWith(u'/');
}

// The first image representation of an item that is present, not empty and within the limit.
std::optional<QByteArray> dropImageData(const PasteboardItem& item)
{
    for (const QString& type : shelfImagePasteboardTypes()) {
        std::optional<QByteArray> bytes = item.data(type);
        // A representation that is too large is passed over, not refused, so a smaller one of the
        // same item can still be used. sourceFromPasteboard throws in that case.
        if (bytes && !bytes->isEmpty() && bytes->size() <= kMaxImageBytes) {
            return bytes;
        }
    }
    return std::nullopt;
}

// Tries one item's file URL, then its image bytes, then its URL and plain text. None means this
// item gives nothing; the rest of the drop is not affected.
std::optional<ShelfImageSource> dropSourceOfItem(const PasteboardItem& item)
{
    if (const std::optional<QByteArray> raw = item.string(pasteboardType::fileURL)) {
        if (raw->size() <= kMaxURLTextBytes) {
            const std::optional<QUrl> url = urlFromText(QString::fromUtf8(*raw).trimmed());
            if (url && isFileURL(*url)) {
                return ShelfImageSource::fromFileURL(normalisedFileURL(*url));
            }
        }
    }
    if (std::optional<QByteArray> bytes = dropImageData(item)) {
        return ShelfImageSource::fromData(std::move(*bytes));
    }
    for (const QString& type : {pasteboardType::url, pasteboardType::plainText}) {
        const std::optional<FoundURL> found = acceptedURL(item.string(type));
        if (!found) {
            continue;
        }
        const QString scheme = found->url.scheme().toLower();
        if (scheme == u"file") {
            return ShelfImageSource::fromFileURL(found->url);
        }
        if (scheme != u"data") {
            return ShelfImageSource::fromRemoteURL(found->url);
        }
        // When the data URL does not decode, the loop goes on, so the plain text still gets its
        // turn after the URL type.
        if (std::optional<QByteArray> bytes = imageBytesFromDataURL(found->text)) {
            return ShelfImageSource::fromData(std::move(*bytes));
        }
    }
    return std::nullopt;
}

} // namespace

const QStringList& shelfImagePasteboardTypes()
{
    static const QStringList types = {pasteboardType::png,  pasteboardType::tiff, pasteboardType::jpeg,
                                      pasteboardType::heic, pasteboardType::gif,  pasteboardType::webp};
    return types;
}

QUrl normalisedFileURL(const QUrl& url)
{
    if (!url.isLocalFile()) {
        return url;
    }
    // Works on the text of the path alone: /a/./b/../c.png becomes /a/c.png, and symbolic links
    // are not followed. Rebuilding from the path also drops a query or fragment.
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

std::optional<QUrl> fileURLFromText(const QString& text)
{
    const std::optional<QUrl> url = urlFromText(text.trimmed());
    if (!url || !isFileURL(*url)) {
        return std::nullopt;
    }
    return normalisedFileURL(*url);
}

// Gathers files from the board's own list, then from its items, and asks for the board-wide string
// only when both gave nothing. The order found is kept, and since the first two places may name
// the same file, repeated paths are dropped.
QList<QUrl> fileURLs(const Pasteboard& board, int limit)
{
    QList<QUrl> result;
    if (limit <= 0) {
        return result;
    }
    QSet<QString> taken;
    auto take = [&](const QUrl& url) {
        const QString path = url.toLocalFile();
        if (!taken.contains(path)) {
            taken.insert(path);
            result.append(url);
        }
        // True means the list is full and the search can stop. With a limit of 2, the paths /a,
        // /a, /b give false, false, true.
        return result.size() >= limit;
    };
    for (const QUrl& url : board.fileURLs()) {
        if (isFileURL(url) && take(normalisedFileURL(url))) {
            return result;
        }
    }
    for (const auto& item : board.items()) {
        const std::optional<QByteArray> raw = item->string(pasteboardType::fileURL);
        if (!raw || raw->size() > kMaxURLTextBytes) {
            continue;
        }
        const std::optional<QUrl> url = urlFromText(QString::fromUtf8(*raw).trimmed());
        if (url && isFileURL(*url) && take(normalisedFileURL(*url))) {
            return result;
        }
    }
    if (result.isEmpty()) {
        const std::optional<QByteArray> raw = board.string(pasteboardType::fileURL);
        if (raw && raw->size() <= kMaxURLTextBytes) {
            if (const std::optional<QUrl> url = fileURLFromText(QString::fromUtf8(*raw))) {
                // Needs no limit check: the list is empty here and the limit is at least 1.
                result.append(*url);
            }
        }
    }
    return result;
}

std::optional<FoundURL> firstURL(const Pasteboard& board)
{
    const QList<QUrl> files = fileURLs(board, 1);
    if (!files.isEmpty()) {
        return FoundURL{files.first(), files.first().toString()};
    }
    // The file type is asked once more because acceptedURL, unlike fileURLs, also takes a web or
    // data URL stored under it.
    for (const QString& type : {pasteboardType::fileURL, pasteboardType::url, pasteboardType::plainText}) {
        if (std::optional<FoundURL> found = acceptedURL(board.string(type))) {
            return found;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> imageBytesFromDataURL(const QString& text)
{
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0) {
        return std::nullopt;
    }
    // Only base64 data is taken; a percent-encoded data URL, as is common for inline SVG, gives
    // none.
    if (!text.left(comma).toLower().endsWith(u";base64")) {
        return std::nullopt;
    }
    // The length test below is a rough one made before decoding. The largest image has 42,666,668
    // characters, which counts as 32,000,001 bytes because padding is included, so 3 bytes of
    // slack let it through. The exact size is checked after decoding.
    const QStringView payload = QStringView(text).mid(comma + 1);
    // Four characters carry three bytes: a payload this long cannot fit the limit.
    if (payload.size() / 4 * 3 > kMaxImageBytes + 3) {
        return std::nullopt;
    }
    for (QChar c : payload) { // toLatin1 would turn other characters into '?'
        if (c.unicode() > 0x7f) {
            return std::nullopt;
        }
    }
    // Without the abort option Qt skips invalid characters, and a damaged payload would come out
    // as wrong bytes instead of none.
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() > kMaxImageBytes) {
        return std::nullopt;
    }
    return std::move(decoded.decoded);
}

// Looks at which image types are offered and does not fetch their bytes. True is therefore no
// promise: sourceFromPasteboard can still refuse an image that turns out empty or too large.
bool canHang(const Pasteboard& board)
{
    if (board.hasType(ownedFilmDragType)) {
        return false;
    }
    if (!fileURLs(board, 1).isEmpty()) {
        return true;
    }
    for (const QString& type : shelfImagePasteboardTypes()) {
        if (board.hasType(type)) {
            return true;
        }
    }
    return firstURL(board).has_value();
}

ShelfImageSource sourceFromPasteboard(const Pasteboard& board)
{
    if (board.hasType(ownedFilmDragType)) {
        refuse(kAlreadyOnShelf);
    }
    const QList<QUrl> files = fileURLs(board, 1);
    if (!files.isEmpty()) {
        return ShelfImageSource::fromFileURL(files.first());
    }
    for (const QString& type : shelfImagePasteboardTypes()) {
        std::optional<QByteArray> bytes = board.data(type);
        // An empty representation counts as absent, and the next type is tried.
        if (!bytes || bytes->isEmpty()) {
            continue;
        }
        if (bytes->size() > kMaxImageBytes) {
            refuse(kPastedImageTooLarge);
        }
        return ShelfImageSource::fromData(std::move(*bytes));
    }
    const std::optional<FoundURL> found = firstURL(board);
    if (!found) {
        refuse(kNothingToHang);
    }
    const QString scheme = found->url.scheme().toLower();
    if (scheme == u"file") {
        return ShelfImageSource::fromFileURL(found->url);
    }
    // acceptedURL lets four schemes through, so what is neither file nor data is http or https.
    if (scheme != u"data") {
        return ShelfImageSource::fromRemoteURL(found->url);
    }
    // Decodes the text as found, since the comma and the base64 part have to be read unchanged.
    std::optional<QByteArray> bytes = imageBytesFromDataURL(found->text);
    if (!bytes) {
        refuse(kEmbeddedImageUnreadable);
    }
    return ShelfImageSource::fromData(std::move(*bytes));
}

QList<ShelfImageSource> sourcesFromDrop(const Pasteboard& board, int limit)
{
    if (board.hasType(ownedFilmDragType)) {
        refuse(kAlreadyOnShelf);
    }
    QList<ShelfImageSource> sources;
    const QList<QUrl> files = fileURLs(board, limit);
    // One file is enough to settle the whole drop: items that carry only image bytes or a web
    // address are then left out.
    if (!files.isEmpty()) {
        for (const QUrl& url : files) {
            sources.append(ShelfImageSource::fromFileURL(url));
        }
        return sources;
    }
    for (const auto& item : board.items()) {
        if (sources.size() >= limit) {
            break;
        }
        // An item with nothing usable is skipped without an error, so one bad item does not spoil
        // the others.
        if (std::optional<ShelfImageSource> source = dropSourceOfItem(*item)) {
            sources.append(std::move(*source));
        }
    }
    // Some content can be read only from the board as a whole. If there is none either, this call
    // throws the fitting refusal, so the list returned is never empty.
    if (sources.isEmpty()) {
        sources.append(sourceFromPasteboard(board));
    }
    return sources;
}

} // namespace vq::shelf::loader
