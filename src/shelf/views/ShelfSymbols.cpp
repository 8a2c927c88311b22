/*
 * Keeps tinted symbol images in a process-wide cache; a miss draws through the skin's registry and
 * raises the counter that shelfSymbolCacheMisses reads.
 */
#include "shelf/views/ShelfSymbols.h"

#include "skin/menu/MenuSymbols.h"
#include "skin/toolbar/SymbolRegistry.h"

#include <QHash>

namespace vq::shelf {
namespace {

int& misses()
{
    static int count = 0;
    return count;
}

} // namespace

QImage shelfSymbol(const QString& name, double size, const QColor& colour, double scale)
{
    static QHash<QString, QImage> cache;
    // The colour goes in with its alpha, so two tints that differ only in opacity stay apart.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(size).arg(colour.rgba(), 0, 16).arg(scale);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd()) {
        return *it;
    }
    ++misses();
    // The checkmark and the trash come with the menu's symbols.
    skin::registerMenuSymbols();
    const QImage image = skin::symbolImage(name, size, colour, scale);
    // A null image is stored too, so an unknown name is not looked up again.
    cache.insert(key, image);
    return image;
}

int shelfSymbolCacheMisses()
{
    return misses();
}

} // namespace vq::shelf
