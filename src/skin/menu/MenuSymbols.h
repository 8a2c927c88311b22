#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace vq {

// The few system symbols the menu draws, by their symbol names, until the program's symbol
// registry serves them. Each is drawn to fill a square box in one colour.
bool hasMenuSymbol(const QString& name);
// Draws the symbol into box; false (and nothing drawn) for an unknown name. semibold thickens it.
bool drawMenuSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour,
                    bool semibold = false);

} // namespace vq
