/*
 * Works out, for each discarded card, where its string ends and which way it whips, from the
 * card's frame, picture size and wind angle.
 */
#include "shelf/controller/HangerSnaps.h"

#include <cmath>

namespace vq::shelf {

namespace {

constexpr double kHangerLength = 22.0;
constexpr double kPivotAbovePicture = 21.0;
constexpr double kStraightLean = 0.08;

} // namespace

QList<HangerSnap> hangerSnapsFor(const QList<DiscardedCardShape>& cards, double viewMidX)
{
    QList<HangerSnap> snaps;
    for (const DiscardedCardShape& card : cards) {
        const QRectF picture(card.frame.left() + (card.frame.width() - card.pictureSize.width()) / 2,
                             card.frame.top() + 3, card.pictureSize.width(), card.pictureSize.height());
        HangerSnap snap;
        snap.clipOffsetX = picture.center().x() - viewMidX;
        // At angle 0 the cosine is 1, so the end lies 22 - 21 = 1 below the picture's top.
        snap.endY = picture.top() - kPivotAbovePicture + kHangerLength * std::cos(card.windAngle);
        snap.endOffsetX = -kHangerLength * std::sin(card.windAngle);
        // A leaning string swings against its lean: angle 0.1 gives an offset near -2.2, hence
        // swing 1.
        if (snap.endOffsetX > kStraightLean) {
            snap.swing = -1;
        } else if (snap.endOffsetX < -kStraightLean) {
            snap.swing = 1;
        } else {
            // The size before the append is this card's index, so leaning cards count in the
            // alternation too.
            snap.swing = snaps.size() % 2 == 0 ? 1 : -1;
        }
        snaps.append(snap);
    }
    return snaps;
}

} // namespace vq::shelf
