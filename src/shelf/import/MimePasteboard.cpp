/*
 * Presents Qt clipboard or drag data as the items the shelf reads. The constructor splits
 * text/uri-list once into entries, and URL strings are answered from that list, while text and
 * image bytes are fetched from the QMimeData when asked for. items() gives one item per entry or,
 * when there are none, a single item that forwards to the board. Items point into the mime data or
 * the board and must not outlive them.
 */
#include "shelf/import/Pasteboard.h"

#include <QMimeData>

#include <algorithm>

namespace vq::shelf {

namespace {

bool isFileEntry(const QByteArray& entry)
{
    return entry.size() >= 5 && qstrnicmp(entry.constData(), "file:", 5) == 0;
}

// One entry of the URI list. m_everything is null for all but the first item, so with three
// entries the shared text and image data are offered once and not three times.
class EntryItem : public PasteboardItem {
public:
    EntryItem(const QMimeData* everything, QByteArray entry) : m_everything(everything), m_entry(std::move(entry)) {}

    std::optional<QByteArray> string(const QString& type) const override
    {
        if (type == pasteboardType::fileURL) {
            return isFileEntry(m_entry) ? std::optional(m_entry) : std::nullopt;
        }
        // A file entry answers this type too, with the same bytes as for fileURL.
        if (type == pasteboardType::url) {
            return m_entry;
        }
        if (m_everything && type == pasteboardType::plainText && m_everything->hasFormat(type)) {
            return m_everything->data(type);
        }
        return std::nullopt;
    }

    std::optional<QByteArray> data(const QString& type) const override
    {
        if (m_everything && type.startsWith(u"image/") && m_everything->hasFormat(type)) {
            return m_everything->data(type);
        }
        return std::nullopt;
    }

private:
    const QMimeData* m_everything;
    QByteArray m_entry;
};

class WholeItem : public PasteboardItem {
public:
    explicit WholeItem(const MimePasteboard& board) : m_board(board) {}
    std::optional<QByteArray> string(const QString& type) const override { return m_board.string(type); }
    std::optional<QByteArray> data(const QString& type) const override { return m_board.data(type); }

private:
    const MimePasteboard& m_board;
};

} // namespace

MimePasteboard::MimePasteboard(const QMimeData& mime) : m_mime(mime)
{
    if (!mime.hasFormat(pasteboardType::url)) {
        return;
    }
    // RFC 2483: one URI a line, lines beginning with "#" are comments.
    for (const QByteArray& line : mime.data(pasteboardType::url).split('\n')) {
        // The list's lines end in CR LF; splitting at the line feed leaves a carriage return,
        // which trimmed() removes.
        const QByteArray entry = line.trimmed();
        if (!entry.isEmpty() && !entry.startsWith('#')) {
            m_uriEntries.append(entry);
        }
    }
}

bool MimePasteboard::hasType(const QString& type) const
{
    if (type == pasteboardType::fileURL) {
        return std::any_of(m_uriEntries.begin(), m_uriEntries.end(), isFileEntry);
    }
    if (type == pasteboardType::plainText) {
        // Qt's hasText is also true for data that holds only URLs, so true here does not promise
        // that string() has text to give.
        return m_mime.hasText();
    }
    return m_mime.hasFormat(type);
}

QList<QUrl> MimePasteboard::fileURLs() const
{
    QList<QUrl> urls;
    for (const QByteArray& entry : m_uriEntries) {
        if (isFileEntry(entry)) {
            // Strict parsing makes a malformed entry an invalid URL, which is left out without
            // losing the others.
            const QUrl url = QUrl::fromEncoded(entry, QUrl::StrictMode);
            if (url.isValid() && url.isLocalFile()) {
                urls.append(url);
            }
        }
    }
    return urls;
}

QList<std::shared_ptr<const PasteboardItem>> MimePasteboard::items() const
{
    QList<std::shared_ptr<const PasteboardItem>> result;
    if (m_uriEntries.isEmpty()) {
        result.append(std::make_shared<WholeItem>(*this));
        return result;
    }
    for (qsizetype i = 0; i < m_uriEntries.size(); ++i) {
        result.append(std::make_shared<EntryItem>(i == 0 ? &m_mime : nullptr, m_uriEntries[i]));
    }
    return result;
}

std::optional<QByteArray> MimePasteboard::string(const QString& type) const
{
    if (type == pasteboardType::fileURL || type == pasteboardType::url) {
        for (const QByteArray& entry : m_uriEntries) {
            if (type == pasteboardType::url || isFileEntry(entry)) {
                return entry;
            }
        }
        return std::nullopt;
    }
    if (type == pasteboardType::plainText) {
        // Preferred because it states its encoding, which bare text/plain does not.
        if (m_mime.hasFormat(QStringLiteral("text/plain;charset=utf-8"))) {
            return m_mime.data(QStringLiteral("text/plain;charset=utf-8"));
        }
        if (m_mime.hasFormat(type)) {
            return m_mime.data(type);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QByteArray> MimePasteboard::data(const QString& type) const
{
    if (!m_mime.hasFormat(type)) {
        return std::nullopt;
    }
    return m_mime.data(type);
}

} // namespace vq::shelf
