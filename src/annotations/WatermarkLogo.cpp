/*
 * Turns logo bytes or a logo file into an image of bounded size, and refuses anything else with
 * one exception message. The file path checks kind and length, reads a bounded number of bytes and
 * hands them to the decoder. The decoder checks the byte count and the header's dimensions before
 * it lets pixels be allocated.
 */
#include "annotations/WatermarkLogo.h"

#include "annotations/AnnotationsLog.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/BitmapAllocation.h"
#include "foundation/RGBABitmap.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace vq::annotations {

namespace {

// Logs the specific reason and throws the same message for every cause. It never returns, so
// callers need no return after it.
[[noreturn]] void refuse(const char* why)
{
    qCInfo(lcAnnotations) << "watermark logo refused:" << why;
    throw foundation::PirkError(foundation::localized(QStringLiteral("无法读取 Logo，请使用 PNG、JPEG 或 TIFF 图片")));
}

} // namespace

QImage decodeWatermarkLogo(const QByteArray& data)
{
    if (data.size() > kWatermarkLogoMaximumBytes) {
        refuse("too many bytes");
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size(); // from the header; nothing decoded yet
    if (!reader.canRead() || !stored.isValid() || stored.isEmpty()) {
        refuse("not an image");
    }
    if (!foundation::isBitmapSizeAllowed(stored.width(), stored.height())) {
        refuse("too many pixels");
    }
    reader.setAllocationLimit(foundation::bitmapAllocationLimitMegabytes());
    const int longest = std::max(stored.width(), stored.height());
    if (longest > kWatermarkLogoMaximumSide) {
        // The scaled size is of the stored image; the orientation is applied after it.
        const double f = double(kWatermarkLogoMaximumSide) / longest;
        // A stored 4000 x 3000 image is decoded at 1024 x 768. The lower bound of 1 keeps a very
        // thin image from rounding to a side of 0.
        reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * f))),
                                   std::max(1, int(std::lround(stored.height() * f)))));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        qCInfo(lcAnnotations) << "watermark logo decoding failed:" << reader.errorString();
        refuse("decoding failed");
    }
    return image;
}

// Reading one byte past the limit makes a file that grew fail the decoder's size check instead of
// being decoded cut off.
QImage readWatermarkLogoFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        refuse("no file");
    }
    if (info.size() > kWatermarkLogoMaximumBytes) {
        refuse("file too large");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcAnnotations) << "watermark logo unreadable:" << file.errorString();
        refuse("unreadable");
    }
    // The file may have grown since it was measured: read no more than one byte past the limit.
    return decodeWatermarkLogo(file.read(kWatermarkLogoMaximumBytes + 1));
}

} // namespace vq::annotations
