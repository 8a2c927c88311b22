/*
 * Keeps one process-wide table of named drawings and renders them into images. The first access
 * fills the table with the built-in symbols, so a later registerSymbol replaces a built-in one of
 * the same name.
 */
#include "skin/toolbar/SymbolRegistry.h"

#include "skin/toolbar/Symbols.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace vq::skin {

namespace {

QHash<QString, SymbolDrawing>& registry()
{
    static QHash<QString, SymbolDrawing> symbols = [] {
        QHash<QString, SymbolDrawing> table;
        // Fills the local table directly; going through registerSymbol would enter registry()
        // again while its static is still being initialised.
        registerBuiltInSymbols(
            [&table](const QString& name, SymbolDrawing drawing) { table.insert(name, std::move(drawing)); });
        return table;
    }();
    return symbols;
}

} // namespace

void registerSymbol(const QString& name, SymbolDrawing drawing)
{
    registry().insert(name, std::move(drawing));
}

bool hasSymbol(const QString& name)
{
    return registry().contains(name);
}

QStringList registeredSymbols()
{
    QStringList names = registry().keys();
    names.sort();
    return names;
}

QImage symbolImage(const QString& name, double size, const QColor& colour, double scale)
{
    const auto it = registry().constFind(name);
    if (it == registry().constEnd() || size <= 0 || scale <= 0) {
        return {};
    }
    // Rounded up so that a fraction of a pixel is not cut off: 15 points at scale 1.5 need 23
    // pixels.
    const int pixels = std::max(1, int(std::ceil(size * scale)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The device pixel ratio already maps points to pixels, so this step maps only the box to
    // points.
    painter.scale(size / kSymbolBox, size / kSymbolBox);
    (*it)(painter, colour);
    return image;
}

} // namespace vq::skin
