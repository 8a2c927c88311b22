#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace vq::skin {

// The symbols of menu rows, by their symbol names, from the program's symbol registry; the few
// the menu needs that the registry lacks are added to it here. Each fills a square box in one
// colour.
// Puts the menu's symbols into the registry, unless it draws that name already (idempotent).
void registerMenuSymbols();

// Draws the symbol into box; false (and nothing drawn) for an unknown name.
bool drawMenuSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour);

} // namespace vq::skin
