#include "shelf/store/PosterFile.h"

#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"
#include "platform/RegularFile.h"
#include "shelf/ShelfLog.h"
#include "shelf/store/ThumbnailSizes.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vq::shelf {

namespace {

using namespace thumbnail;

// The size of the stored pixels (before any orientation is applied), or an empty size when the
// image is unreadable or beyond the bitmap bounds.
QSize checkedSize(QImageReader& reader)
{
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid() || !foundation::isBitmapSizeAllowed(size.width(), size.height())) {
        return {};
    }
    return size;
}

// A JPEG read at an eighth of its size costs about a third of a quarter-size read and needs no
// resampling after it. Taken when that size still holds what a card shows: the card is at most
// 184 points on its longer side when hovered, so this keeps it sharp on a display of scale two.
std::optional<QSize> eighthDecodeSize(QImageReader& reader, QSize size, int longestSide)
{
    if (reader.format() != "jpeg") {
        return std::nullopt;
    }
    // Rounded down: the reader picks the smallest eighths that cover the size asked for, and a
    // side rounded up would make it read at a quarter.
    const QSize eighth(std::max(1, size.width() / 8), std::max(1, size.height() / 8));
    const int longer = std::max(eighth.width(), eighth.height());
    if (longer > longestSide || longer * 4 < longestSide * 3) {
        return std::nullopt;
    }
    return eighth;
}

} // namespace

QSize fittedSize(QSize size, int longestSide)
{
    const double scale = double(longestSide) / std::max(size.width(), size.height());
    return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}

PosterThumbnailPlan posterThumbnailPlan(const FilmRecord& record)
{
    if (!record.isImage()) {
        return {kSizeLimit, false};
    }
    return imageThumbnailPlan(record.width, record.height);
}

PosterThumbnailPlan imageThumbnailPlan(qint64 width, qint64 height)
{
    if (double(height) > kTallRatio * double(width)) {
        const double side = std::ceil(double(height) * kTallWidth / double(std::max<qint64>(width, 1)));
        return {static_cast<int>(std::clamp(side, double(kTallWidth), double(kTallSideLimit))), true};
    }
    return {kSizeLimit, false};
}

QImage readPosterImage(const QString& path)
{
    QFile file;
    if (!platform::openRegularFile(file, path)) {
        return {};
    }
    // Read whole first: the decoder never sees a file that is replaced while it reads.
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (checkedSize(reader).isEmpty()) {
        return {};
    }
    return reader.read();
}

QSize readPosterSize(const QString& path)
{
    QFile file;
    if (!platform::openRegularFile(file, path)) {
        return {};
    }
    QImageReader reader(&file);
    const QSize size = checkedSize(reader);
    return size.isEmpty() ? QSize() : size;
}

QImage readPosterThumbnail(const QString& path, PosterThumbnailPlan plan)
{
    QFile file;
    if (!platform::openRegularFile(file, path)) {
        return {};
    }
    return readPosterThumbnail(&file, plan);
}

QImage readPosterThumbnail(QIODevice* device, PosterThumbnailPlan plan)
{
    QImageReader reader(device);
    QSize size = checkedSize(reader);
    if (size.isEmpty()) {
        return {};
    }
    const int longer = std::max(size.width(), size.height());
    if (longer > plan.largestSide) {
        // The header's size is that of the stored pixels, and the reader scales them before it
        // turns them upright: the scaled size stays in stored orientation.
        reader.setScaledSize(
            eighthDecodeSize(reader, size, plan.largestSide).value_or(fittedSize(size, plan.largestSide)));
    }
    QImage decoded = reader.read();
    if (decoded.isNull()) {
        return {};
    }
    int rows = decoded.height();
    if (plan.cropTop) {
        rows = std::clamp(static_cast<int>(decoded.width() * kStripHeightFactor), 1, decoded.height());
    }
    try {
        QImage bitmap = foundation::makeRGBABitmapContext(decoded.width(), rows);
        QPainter painter(&bitmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), decoded, QRect(0, 0, decoded.width(), rows));
        return bitmap;
    } catch (const foundation::PirkError& error) {
        qCWarning(lcShelf) << "no bitmap for a poster strip:" << error.message();
        return {};
    }
}

} // namespace vq::shelf
