#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace vq::shelf {

// A symbol of the program's registry tinted in one colour, size points square at the scale;
// made once per name, size, colour and scale and kept for the life of the process, so a redraw
// creates none. Null for an unknown name.
QImage shelfSymbol(const QString& name, double size, const QColor& colour, double scale);
int shelfSymbolCacheMisses();

} // namespace vq::shelf
