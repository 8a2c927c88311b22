#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

namespace vq::skin {

// The program's own symbols, by name. A drawing paints in an 18 x 18 point box (top-left
// origin) with the given colour; it may clear pixels (CompositionMode_Clear) to cut a badge out
// of the shape, so symbols are always drawn into an image of their own first.
using SymbolDrawing = std::function<void(QPainter& painter, const QColor& colour)>;

constexpr double kSymbolBox = 18;

// Adds or replaces a symbol. Main thread.
void registerSymbol(const QString& name, SymbolDrawing drawing);
bool hasSymbol(const QString& name);
QStringList registeredSymbols();

// The symbol drawn into a transparent image of size x size points at the given scale (device
// pixels per point), fitted into the box; a null image for an unknown name.
QImage symbolImage(const QString& name, double size, const QColor& colour, double scale);

} // namespace vq::skin
