#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace vq::inspection {

// One labelled gap between a box and a screen edge: its text (pixels) and its pill.
struct EdgeGapLabel {
    QString text;
    QRectF rect;
};

// The gap labels drawEdgeDistances draws for rect in a view of size bounds: left, right, top and
// bottom, each once its gap reaches 56 points (the bottom 62), in pixels at scale, left out where
// the pill comes within 6 points of an avoid rect.
QList<EdgeGapLabel> edgeGapLabels(const QRectF& rect, QSizeF bounds, double scale, const QList<QRectF>& avoid);

// How far a box on the frozen screen lies from the screen's edges: dashed guides from the middle
// of each side out to the edge, fainter lines continuing the box's edges, and on request the
// gap labels above.
void drawEdgeDistances(QPainter& painter, const QColor& colour, bool showLabels, const QList<QRectF>& avoid,
                       const QRectF& rect, QSizeF bounds, double scale);

} // namespace vq::inspection
