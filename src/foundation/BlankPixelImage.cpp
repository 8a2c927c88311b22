#include "foundation/BlankPixelImage.h"

#include "foundation/FoundationLog.h"
#include "foundation/PirkError.h"
#include "foundation/RGBABitmap.h"

#include <QMutex>

namespace vq::foundation {

QImage blankPixelImage()
{
    static QMutex mutex;
    static QImage image;
    QMutexLocker lock(&mutex);
    if (image.isNull()) {
        try {
            image = makeRGBABitmapContext(1, 1);
        } catch (const PirkError& error) {
            // Out of memory: callers get a null image, which also releases what they held.
            qCWarning(lcFoundation) << "no blank pixel image:" << error.message();
        }
    }
    return image;
}

} // namespace vq::foundation
