/*
 * Reads one image file within the size bound and decodes it. The checks run from cheap to costly:
 * kind of file, size, bytes, then decoding. A refusal at any of them logs its exact reason, while
 * the caller gets one general message.
 */
#include "shelf/import/OpenedImage.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/RegularFile.h"
#include "shelf/ShelfLog.h"
#include "shelf/import/ImageDecode.h"

#include <QFile>

namespace vq::shelf {

QImage loadOpenedImage(const QString& path)
{
    const auto refuse = [&path](const QString& why) {
        qCInfo(lcShelf).noquote() << "cannot open" << path << "as an image:" << why;
        return foundation::PirkError(foundation::localized(QStringLiteral("无法打开图片")));
    };
    QFile file;
    QString error;
    // Refuses folders, pipes and devices without blocking on them.
    if (!platform::openRegularFile(file, path, &error)) {
        throw refuse(error);
    }
    const qint64 size = file.size();
    if (size < 0 || size > kMaxOpenedImageBytes) {
        throw refuse(QStringLiteral("%1 bytes").arg(size));
    }
    // Asking for one byte more exposes a file that grew: at size 100, a result of 101 bytes means
    // growth and 99 means it shrank, and both are refused.
    const QByteArray bytes = file.read(size + 1);
    if (bytes.size() != size) {
        throw refuse(QStringLiteral("the file changed while it was read"));
    }
    QImage image;
    try {
        image = decodeImageData(bytes);
    } catch (const foundation::PirkError& e) {
        throw refuse(e.message());
    }
    if (image.isNull()) {
        throw refuse(QStringLiteral("not decodable"));
    }
    return image;
}

} // namespace vq::shelf
