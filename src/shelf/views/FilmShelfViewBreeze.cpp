// The idle sway as the view shows it: a wind angle per card and the cord's hangers following.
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
    return card.hot() || card.isPressedDown || card.isDraggingOut || card.hasMotion(CardMotion::Key::arrival);
}

void setWindAngle(FilmCard& card, double angle)
{
    // Any difference counts, NaN included; an unchanged angle leaves the transform alone.
    if (card.windAngle == angle) {
        return;
    }
    card.windAngle = angle;
    card.applyHangTransform();
}

} // namespace

void FilmShelfView::applyBreeze(double t)
{
    QList<double> angles;
    angles.reserve(m_cards.size());
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        FilmCard& card = *m_cards[i];
        if (busyInWind(card)) {
            if (card.windAngle != 0) {
                setWindAngle(card, settledWindAngle(card.windAngle));
            }
        } else {
            setWindAngle(card, breezeWindAngle(t, int(i)));
        }
        angles.append(card.windAngle);
    }
    if (m_cord->windAngles != angles) {
        m_cord->windAngles = angles;
        m_cord->update();
    }
}

void FilmShelfView::resetWind()
{
    bool moved = false;
    for (FilmCard* card : std::as_const(m_cards)) {
        if (card->windAngle != 0) {
            moved = true;
            setWindAngle(*card, 0);
        }
    }
    for (double angle : std::as_const(m_cord->windAngles)) {
        moved = moved || angle != 0;
    }
    m_cord->windAngles.clear();
    if (moved) {
        m_cord->update();
    }
}

} // namespace vq::shelf
