/*
 * Loads skin images from the resources once and keeps them in a cache shared by the functions
 * here. Trimming forces a later request to read the resource again.
 */
#include "foundation/SkinImage.h"

#include <QHash>
#include <QImageReader>

namespace vq::foundation {

namespace {
const QString kKeptName = QStringLiteral("status-logo");

QHash<QString, QImage>& skinImageCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}
} // namespace

std::optional<QImage> skinImage(const QString& name)
{
    auto& cache = skinImageCache();
    if (const auto it = cache.constFind(name); it != cache.constEnd()) {
        return *it;
    }
    QImageReader reader(QStringLiteral(":/Skin/%1.png").arg(name), "png");
    const QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    cache.insert(name, image);
    return image;
}

// Images already handed out stay valid, since QImage shares its pixels by reference count.
void trimSkinImageCache()
{
    auto& cache = skinImageCache();
    for (auto it = cache.begin(); it != cache.end();) {
        // erase() returns the following iterator, so the loop advances exactly once either way.
        it = it.key() == kKeptName ? std::next(it) : cache.erase(it);
    }
}

QStringList cachedSkinImageNames()
{
    QStringList names = skinImageCache().keys();
    names.sort();
    return names;
}

} // namespace vq::foundation
