#pragma once

#include "shelf/store/FilePosterOutput.h"

#include <QDateTime>
#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

#include <optional>

namespace vq::shelf {

// The poster of a file, folder or PDF item with the facts the store records.
namespace poster {

inline constexpr int kCardWidth = 240;
inline constexpr int kCardHeight = 168;
inline constexpr int kPDFPosterSide = 640;

// A PDF's first page, else a drawn card with the desktop's cached thumbnail of the file (the
// freedesktop thumbnail cache) or the file type's icon. Throws PirkError only when the card
// cannot be drawn. Any thread.
Output makePoster(const QString& path, bool isFolder);
// The first page of a PDF at 640 pixels, or none (not a PDF, unreadable, locked, empty).
std::optional<Output> pdfPoster(const QString& path);
// The tEXt entries of a PNG that come before its pixels.
QHash<QByteArray, QByteArray> pngTexts(const QByteArray& png);
// A thumbnail of the file from the freedesktop thumbnail cache, when one is there and current.
QImage cachedThumbnail(const QString& path);
// Throws PirkError("图片过大或无法分配内存") or ("无法生成文件缩略图").
QImage drawCard(const QString& path, bool isFolder, const QImage& thumbnail, qint64 size,
                std::optional<int> entryCount);
// The subtitle under a card's title.
QString subtitle(const QString& path, bool isFolder, qint64 size, std::optional<int> entryCount);

} // namespace poster

// The text shortened in its middle ("head…tail") to fit maxWidth with font; a text of six
// characters or fewer is returned whole.
QString middleTruncated(const QString& text, const QFont& font, double maxWidth);

// The first page of an outside PDF at the given longest side, read in the helper process; none
// when it cannot be read within the reader's limits.
std::optional<QImage> pdfFirstPageImage(const QString& path, int longest);

} // namespace vq::shelf
