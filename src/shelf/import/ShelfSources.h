#pragma once

#include "shelf/import/Pasteboard.h"
#include "shelf/import/ShelfImageSource.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vq::shelf {

// Turns a pasteboard (paste, drop, a hand-over from another program) into shelf sources. Reads
// nothing from disk and nothing from the network. Main thread; keeps no state.
namespace loader {

// The marker the shelf's own drags carry, so a card dropped back is not hung twice.
inline const QString ownedFilmDragType = QStringLiteral("local.pirk.owned-film-drag");
inline constexpr qsizetype kMaxImageBytes = 32'000'000;
inline constexpr qsizetype kMaxURLTextBytes = 42'666'921; // a longer text is skipped unread
inline constexpr int kDropLimit = 64;

// The image types taken as raw bytes, in the order they are tried.
const QStringList& shelfImagePasteboardTypes();

bool canHang(const Pasteboard& board);
// Throws PirkError with one of the paste refusals.
ShelfImageSource sourceFromPasteboard(const Pasteboard& board);
// A non-empty list of at most limit sources; throws PirkError.
QList<ShelfImageSource> sourcesFromDrop(const Pasteboard& board, int limit);
QList<QUrl> fileURLs(const Pasteboard& board, int limit);

// A URL found on the pasteboard with the trimmed text it came from (the data-URL rule reads the
// text, not a re-encoded URL).
struct FoundURL {
    QUrl url;
    QString text;
};
std::optional<FoundURL> firstURL(const Pasteboard& board);
std::optional<QUrl> fileURLFromText(const QString& text);

// Helpers shared with the tests and the fuzz target.
QUrl normalisedFileURL(const QUrl& url);
// The data-URL rule: the decoded bytes of ";base64," data of at most 32,000,000 bytes, else none.
std::optional<QByteArray> imageBytesFromDataURL(const QString& text);

} // namespace loader
} // namespace vq::shelf
