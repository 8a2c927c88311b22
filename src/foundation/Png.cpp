/*
 * Encodes an image through the PNG encoder and turns a missing result into a log entry and a
 * localised PirkError.
 */
#include "foundation/Png.h"

#include "foundation/FoundationLog.h"
#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "foundation/png/PngEncoder.h"

namespace vq::foundation {

QByteArray pngData(const QImage& image, QThreadPool* pool)
{
    png::EncodeSettings settings;
    settings.pool = pool;
    std::optional<QByteArray> png = png::encodePng(image, settings);
    if (!png) {
        qCWarning(lcFoundation) << "PNG export failed for an image of" << image.size() << image.format();
        throw PirkError(localized(QStringLiteral("PNG 导出失败")));
    }
    // Moves the bytes out of the optional, which the check above has shown to be filled.
    return *std::move(png);
}

} // namespace vq::foundation
