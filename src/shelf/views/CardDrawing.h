#pragma once

#include "shelf/store/FilmRecord.h"
#include "shelf/views/PictureCache.h"
#include "shelf/views/TextMeasure.h"

#include <QImage>
#include <QPainterPath>
#include <QList>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

namespace vq::shelf {

// Everything a card's picture depends on; the card fills it from its fields on every paint.
struct CardLook {
    FilmRecord record;
    QImage thumbnail;
    QRectF film; // the thumbnail rect (the film frame)
    QSizeF imageSize; // the fitted picture inside the frame
    bool dark = false;
    bool hot = false;
    bool pressed = false;
    bool draggingOut = false;
    bool selectMode = false;
    std::optional<int> comparisonIndex;
};

// The latest capture's border: a pale outline with a soft halo and a ring of colours that turns
// once every 4.2 s (still under reduced motion, when the outline is drawn stronger and the halo
// is left out).
struct RecentBorderLook {
    bool visible = false;
    double sweepTurn = 0; // radians the colour ring has turned
    bool reducedMotion = false;
    bool draggingOut = false;
};

// Corner radius of a film: min(14, height / 5, width / 5).
double filmCornerRadius(const QRectF& film);
// True when the picture sits on visible paper (a small image, or a poster smaller than its frame).
bool cardIsPadded(const QRectF& film, const QSizeF& imageSize);

// The whole card: paper with its shadow, the picture, the pin mark, the marks of kind and
// selection and the status badges; while it is dragged out only a faded ghost.
// withShadow false leaves the paper's shadow to the owner (it reaches beyond the card's bounds).
void drawFilmCard(QPainter& painter, const CardLook& look, const TextMeasure& measure, bool withShadow = true);
void drawFilmCardShadow(QPainter& painter, const CardLook& look);
// What stays the same from one frame of the border to the next: the halo and outline as a
// picture, the ring's outline as a path.
struct RecentBorderCache {
    CachedPicture still;
    QRectF ringFilm;
    QPainterPath ring;
};
void drawRecentBorder(QPainter& painter, const QRectF& film, const RecentBorderLook& look,
                      RecentBorderCache* cache = nullptr);
// The bands along the film's edges that hold every pixel the colour ring's turn changes: what a
// turn repaints, rather than the whole card.
QList<QRectF> recentRingBands(const QRectF& film);

// Everything the card's picture shows, as the key of its cached picture: the look, the record's
// drawn fields (the saved state included, which is read from the disk) and the thumbnail.
QByteArray cardPictureKey(const CardLook& look);

// Draws image into rect, clipped to path with smooth edges.
void drawImageInPath(QPainter& painter, const QImage& image, const QRectF& rect, const QPainterPath& path,
                     double opacity = 1.0);

// The picture handed to the system while a card is dragged out: the film on white paper with a
// soft shadow and 12 pt of room around it, slightly enlarged unless motion is reduced.
struct CardDragPreview {
    QRectF frame; // where the image lies in the card's coordinates
    QRectF imageRect; // the picture inside the image
    QImage image; // device pixels at the preview's scale; null for an empty preview
};

struct CardDragPreviewInputs {
    FilmRecord record;
    QImage thumbnail;
    std::function<QImage()> loadOriginalImage;
    QRectF restingFrame;
    QSizeF bounds; // the card's bounds, used when the resting frame is empty
    double displayScale = 1; // the card's backing scale, for fitting the picture
    std::optional<double> scale;
    bool dark = false;
    bool reducedMotion = false;
    // Without a compositor the drag image is shaped by its alpha and cannot blend: it takes no
    // soft shadow and hard edges, so no half-clear pixel shows as a pale square around it.
    bool translucent = true;
};

CardDragPreview makeCardDragPreview(const CardDragPreviewInputs& inputs);

} // namespace vq::shelf
