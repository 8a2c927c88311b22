/*
 * Encodes a copied image to PNG on first demand and serves the cached bytes from then on.
 * provideData() runs prepare() and then reads the cache. prepare() takes m_encodeLock first and
 * m_lock only briefly around field access, so the accessors do not wait for an encoding in
 * progress.
 */
#include "foundation/LazyPNGPasteboardProvider.h"

#include "foundation/FoundationLog.h"
#include "foundation/Pasteboard.h"
#include "foundation/PirkError.h"
#include "foundation/Png.h"

#include <QElapsedTimer>
#include <QThread>

#include <malloc.h>

namespace vq::foundation {

LazyPNGPasteboardProvider::LazyPNGPasteboardProvider(QImage image) : m_image(std::move(image)) {}

std::optional<QByteArray> LazyPNGPasteboardProvider::provideData(const QString& mimeType)
{
    if (mimeType != kPNGMimeType) {
        return std::nullopt;
    }
    prepare();
    std::lock_guard lock(m_lock);
    // Still empty when the image was null or its encoding failed, so the reader then gets no data.
    return m_cachedPNG;
}

void LazyPNGPasteboardProvider::prepare()
{
    std::lock_guard encoding(m_encodeLock);
    QImage image;
    {
        std::lock_guard lock(m_lock);
        if (m_cachedPNG || m_image.isNull()) {
            return;
        }
        // The copy shares its pixels with m_image, which lets the encoder work without holding
        // m_lock.
        image = m_image;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray png;
    try {
        png = pngData(image);
    } catch (const PirkError& error) {
        // The image stays, so the next request tries again.
        qCWarning(lcFoundation) << "clipboard PNG could not be encoded:" << error.message();
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_cachedPNG = png;
        m_image = QImage();
        ++m_encodes;
    }
    qCInfo(lcFoundation).nospace() << "encoded clipboard PNG " << image.width() << "x" << image.height() << ", "
                                   << png.size() << " bytes in " << timer.elapsed() << " ms";
    // Drops the local reference to the pixels first; memory still in use could not be handed back
    // by malloc_trim().
    image = QImage();
    malloc_trim(0);
}

std::optional<quint64> LazyPNGPasteboardProvider::expectedChangeCount() const
{
    std::lock_guard lock(m_lock);
    return m_expectedChangeCount;
}

void LazyPNGPasteboardProvider::setExpectedChangeCount(quint64 count)
{
    std::lock_guard lock(m_lock);
    m_expectedChangeCount = count;
}

bool LazyPNGPasteboardProvider::hasCachedPNG() const
{
    std::lock_guard lock(m_lock);
    return m_cachedPNG.has_value();
}

bool LazyPNGPasteboardProvider::holdsImage() const
{
    std::lock_guard lock(m_lock);
    return !m_image.isNull();
}

int LazyPNGPasteboardProvider::encodeCount() const
{
    std::lock_guard lock(m_lock);
    return m_encodes;
}

} // namespace vq::foundation
