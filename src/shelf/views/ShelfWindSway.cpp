// The idle sway as the view shows it: a wind angle per card and the cord's hangers following.
#include "shelf/views/ShelfWindSway.h"

#include "shelf/views/FilmShelfView.h"

#include "shelf/views/BreezeWind.h"
#include "shelf/views/FilmCard.h"
#include "shelf/views/ShelfCordView.h"

#include <cmath>

namespace vq::shelf {

namespace {

// A card the user is on, or that is still swinging in, holds still.
bool busyInWind(const FilmCard& card)
{
    return card.hot() || card.isPressedDown() || card.isDraggingOut() || card.hasMotion(CardMotion::Key::arrival);
}

void setWindAngle(FilmCard& card, double angle)
{
    // Any difference counts, NaN included; an unchanged angle leaves the transform alone.
    if (card.windAngle() == angle) {
        return;
    }
    card.setWindAngle(angle);
    card.applyHangTransform();
}

} // namespace

void ShelfWindSway::apply(double t)
{
    const QList<FilmCard*>& cards = m_view.cards();
    ShelfCordView& cord = *m_view.cord();
    QList<double> angles;
    angles.reserve(cards.size());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        FilmCard& card = *cards[i];
        if (busyInWind(card)) {
            if (card.windAngle() != 0) {
                setWindAngle(card, settledWindAngle(card.windAngle()));
            }
        } else {
            setWindAngle(card, breezeWindAngle(t, int(i)));
        }
        angles.append(card.windAngle());
    }
    if (cord.windAngles() != angles) {
        cord.setWindAngles(angles);
        cord.update();
    }
}

void ShelfWindSway::reset()
{
    ShelfCordView& cord = *m_view.cord();
    bool moved = false;
    for (FilmCard* card : m_view.cards()) {
        if (card->windAngle() != 0) {
            moved = true;
            setWindAngle(*card, 0);
        }
    }
    for (double angle : cord.windAngles()) {
        moved = moved || angle != 0;
    }
    cord.setWindAngles({});
    if (moved) {
        cord.update();
    }
}

} // namespace vq::shelf
