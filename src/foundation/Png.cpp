#include "foundation/Png.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"

#include <QBuffer>
#include <QImageWriter>

namespace vq {

QByteArray pngData(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (image.isNull() || !writer.write(image)) {
        throw PirkError(localized(QStringLiteral("PNG 导出失败")));
    }
    return data;
}

} // namespace vq
