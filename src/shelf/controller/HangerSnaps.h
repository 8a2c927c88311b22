#pragma once

#include "shelf/views/Cord.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace vq::shelf {

// What the cord needs of a card that is being discarded: where it hung in the shelf view, the
// size of its picture in a 140 pt box and its wind angle (radians).
struct DiscardedCardShape {
    QRectF frame;
    QSizeF pictureSize;
    double windAngle = 0;
};

// One snapping hanger per discarded card, in card order. A string that hangs straight whips to
// alternating sides so that neighbours do not snap alike.
QList<HangerSnap> hangerSnapsFor(const QList<DiscardedCardShape>& cards, double viewMidX);

} // namespace vq::shelf
